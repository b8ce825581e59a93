// A write that cannot finish raises an error naming the file and the cause, leaves the old file
// whole and leaves no temporary file behind.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cmath>
#include <csignal>
#include <filesystem>

#include "TableFileTestSupport.h"
#include "tablefile/TableFile.h"

namespace {

// Each test gets its own folder holding one saved table of 300 records, whose bytes are kept in
// old_ to compare with after a failed write.
class TableFileWriteFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    SaveTableFile(path_, MakeTable(300));
    old_ = ReadBytes(path_);
  }
  // The bytes show that the old file was not touched; the folder listing shows that no temporary
  // file stayed behind.
  void ExpectOldFileAloneInItsFolder() {
    EXPECT_EQ(ReadBytes(path_), old_);
    EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"t.cds"});
  }
  std::string Prefix() const { return "Cannot write table file '" + path_ + "': "; }

  // This must stay declared before path_, whose initializer calls it: members are initialized in
  // the order of declaration.
  TempFolder folder_;
  std::string path_ = folder_.File("t.cds");
  std::string old_;
};

TEST_F(TableFileWriteFailure, DiskFull) {
  // A file-size limit makes the write fail part way, as a full disk would.
  const std::string message = RunInChild([&] {
    // By default this signal ends the process. Ignored, it lets the write fail with EFBIG, the
    // "File too large" of the message.
    std::signal(SIGXFSZ, SIG_IGN);
    // The limit holds for the whole process, hence the child: lowering it here would also bind the
    // tests that run after this one.
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    return ErrorOf([&] { SaveTableFile(path_, MakeTable(2000)); });
  });
  EXPECT_EQ(message, Prefix() + "the file would be too large (File too large)");
  ExpectOldFileAloneInItsFolder();
}

TEST_F(TableFileWriteFailure, FolderNotWritable) {
  ASSERT_EQ(::chmod(path_.c_str(), 0666), 0);  // the folder alone is in the way
  // Creating or renaming a file needs write permission on the folder. The save runs unprivileged
  // because root is not stopped by these bits.
  ASSERT_EQ(::chmod(folder_.Path().c_str(), 0555), 0);
  const std::string message =
      RunUnprivileged([&] { return ErrorOf([&] { SaveTableFile(path_, MakeTable(5)); }); });
  ::chmod(folder_.Path().c_str(), 0755);
  EXPECT_EQ(message, Prefix() + "the folder '" + folder_.Path() +
                         "' cannot be written to (Permission denied)");
  ExpectOldFileAloneInItsFolder();
}

TEST_F(TableFileWriteFailure, FolderDoesNotExist) {
  const std::string path = folder_.File("gone/t.cds");
  EXPECT_EQ(ErrorOf([&] { SaveTableFile(path, MakeTable(5)); }),
            "Cannot write table file '" + path + "': the folder '" + folder_.File("gone") +
                "' does not exist");
  ExpectOldFileAloneInItsFolder();
}

// The folder must also stay empty, so nothing was written into it under another name.
TEST_F(TableFileWriteFailure, FolderInTheFilesPlace) {
  const std::string path = folder_.File("dir.cds");
  std::filesystem::create_directory(path);
  EXPECT_EQ(ErrorOf([&] { SaveTableFile(path, MakeTable(5)); }),
            "Cannot write table file '" + path + "': it is a folder, not a file");
  EXPECT_TRUE(std::filesystem::is_empty(path));
}

// What the loader would refuse is never written, so a saved table always opens again.
TEST_F(TableFileWriteFailure, TableThatCouldNotBeOpenedAgain) {
  ColumnStore noFields;
  EXPECT_EQ(ErrorOf([&] { SaveTableFile(path_, noFields); }), Prefix() + "the table has no fields");

  ColumnStore sameNames;
  sameNames.AddField({"City", TFieldType::ftString, 10});
  // The names differ only in case, which counts as the same name; the message quotes the second
  // one.
  sameNames.AddField({"CITY", TFieldType::ftString, 10});
  EXPECT_EQ(ErrorOf([&] { SaveTableFile(path_, sameNames); }),
            Prefix() + "the field name 'CITY' appears twice");

  ColumnStore nan = MakeTable(3);
  // Column 2, row 1 counts from 0 and is reported as record 2 of Balance, the third field.
  nan.SetFloat(2, 1, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(ErrorOf([&] { SaveTableFile(path_, nan); }),
            Prefix() + "record 2 of field 'Balance' is not a number");
  ExpectOldFileAloneInItsFolder();
}

TEST_F(TableFileWriteFailure, UnsoundValuesAreNeverWritten) {
  ColumnStore dateOutOfRange = MakeTable(3);
  // Counting from 30 December 1899, the year 1 begins at day -693593, so -700000 lies before it.
  dateOutOfRange.SetInt(3, 1, -700000);
  EXPECT_EQ(ErrorOf([&] { SaveTableFile(path_, dateOutOfRange); }),
            Prefix() + "record 2 of field 'Joined' is a date outside the years 1 to 9999");
  ColumnStore infinite = MakeTable(3);
  infinite.SetFloat(2, 0, -HUGE_VAL);
  EXPECT_EQ(ErrorOf([&] { SaveTableFile(path_, infinite); }),
            Prefix() + "record 1 of field 'Balance' is infinite");
  ColumnStore controlInName;
  // The message shows the line break as \x0a, which keeps the error on one line.
  controlInName.AddField({"Line\nbreak", TFieldType::ftString, 10});
  EXPECT_EQ(ErrorOf([&] { SaveTableFile(path_, controlInName); }),
            Prefix() + "a field has a control character in its name, 'Line\\x0abreak'");
  ColumnStore notUtf8 = MakeTable(3);
  // This text is refused on being set, before any save, and the next check shows that the cell
  // keeps its former value.
  EXPECT_EQ(ErrorOf([&] { notUtf8.SetString(1, 0, "caf\xe9"); }),
            "Field 'Name' cannot hold text that is not UTF-8");
  EXPECT_EQ(notUtf8.Str(1, 0), "Smith");
  ExpectOldFileAloneInItsFolder();
}

TEST_F(TableFileWriteFailure, StaleTemporaryFileIsNeitherReadNorInTheWay) {
  // A leftover such as a stopped writer could leave: the save must succeed despite it and clear it
  // away.
  const std::string stale = folder_.File(".t.cds.tmp-1-0-0");
  WriteBytes(stale, "half a table");
  const ColumnStore table = MakeTable(40);
  SaveTableFile(path_, table);
  EXPECT_EQ(Dump(LoadTableFile(path_)), Dump(table));
  EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"t.cds"});  // nobody held it
}

TEST_F(TableFileWriteFailure, RewriteKeepsThePermissionsOfTheOldFile) {
  ASSERT_EQ(::chmod(path_.c_str(), 0640), 0);
  SaveTableFile(path_, MakeTable(4));
  struct stat info {};
  ASSERT_EQ(::stat(path_.c_str(), &info), 0);
  // The mask drops the file type from st_mode and keeps the permission bits along with the set-id
  // and sticky bits.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

}  // namespace
