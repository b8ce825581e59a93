// Appending a change record: it loads as the whole table written again would, it is chosen only
// when it is a small part of the table, and a failure, a kill, another writer or a reader at any
// moment of it leaves or sees one committed state, whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "ClientDataSet.h"
#include "DBErrors.h"
#include "TableFileTestSupport.h"
#include "tablefile/TableFile.h"
#include "tablefile/TableFileFormat.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kRows = 2000;

class TableFileAppend : public ::testing::Test {
 protected:
  void SetUp() override {
    SaveTableFile(path_, MakeEncodedTable(kRows));
    before_ = ReadBytes(path_);
  }
  std::string Prefix() const { return "Cannot write table file '" + path_ + "': "; }
  // Record 11's Name renamed: one small change record.
  static void OneEdit(EditedTable& table) { table.SetString(1, 10, "One edit"); }

  TempFolder folder_;
  std::string path_ = folder_.File("t.cds");
  std::string before_;
};

// Edits in every encoding, over several records: each state loads as the edited table.
TEST_F(TableFileAppend, EveryKindOfChangeLoadsAsTheTableEdited) {
  std::vector<std::function<void(EditedTable&)>> edits = {
      [](EditedTable& t) {
        t.SetString(1, 0, "aaa first of all");  // a dictionary value before every other
        t.SetString(1, 1, "zzz last of all");
        t.SetString(6, 2, "a longer note than any, in a heap");
        t.SetString(5, 3, "Z");  // one byte in a column of two-byte values
        t.SetNull(0, 4);
        t.SetNull(2, 4);
        t.SetNull(3, 4);
        t.SetNull(4, 4);
        t.SetNull(1, 4);
        t.SetNull(5, 4);
        t.SetNull(6, 4);
      },
      [](EditedTable& t) {
        const std::uint32_t row = t.Insert();
        t.SetInt(0, row, -1);
        t.SetString(1, row, "zzz last of all");
        t.SetString(6, row, "ünïcode ✓");
        const std::uint32_t gone = t.Insert();  // inserted and deleted again: never in the file
        t.SetInt(0, gone, -2);
        t.Delete(gone);
        t.SetString(1, 7, "changed, deleted");
        t.Delete(7);
        t.Delete(8);
      },
      [](EditedTable& t) {
        t.SetString(1, kRows, "inserted, changed");  // inserted by the record before
        t.SetInt(4, 9, 0);
        t.SetString(1, 0, "aaa first of all");  // no change at all
      },
  };
  for (std::size_t i = 0; i < edits.size(); ++i) {
    SCOPED_TRACE(i);
    EditedTable table(path_);
    edits[i](table);
    ASSERT_TRUE(table.Append());
    const ColumnStore loaded = LoadTableFile(path_);
    EXPECT_EQ(Dump(loaded), Dump(table.store));
    // The same as the table written whole, which is what a compacting write makes of it.
    const std::string whole = folder_.File("whole.cds");
    fs::remove(whole);
    SaveTableFile(whole, loaded);
    EXPECT_EQ(Dump(LoadTableFile(whole)), Dump(table.store));
  }
  EXPECT_EQ(Version3Layout(ReadBytes(path_)).records.size(), 3u);
}

// Many records changed, more than a list of them holds before it becomes a bit a record.
TEST_F(TableFileAppend, ManyChangedRecordsLoadAsTheTableEdited) {
  SaveTableFile(path_, MakeEncodedTable(20'000));
  EditedTable table(path_);
  for (std::uint32_t row = 0; row < 3000; row += 3) {
    table.SetInt(4, row, 1);
    table.SetInt(4, row, 0);  // twice
  }
  ASSERT_TRUE(table.Append());
  EXPECT_EQ(Dump(LoadTableFile(path_)), Dump(table.store));
}

TEST_F(TableFileAppend, TheTableIsWrittenWholeWhenTheChangesAreNotASmallPartOfIt) {
  {
    EditedTable table(path_);  // most records touched
    for (std::uint32_t row = 0; row <= kRows / 2; ++row) table.SetInt(0, row, 7);
    EXPECT_FALSE(table.Append());
    EXPECT_EQ(ReadBytes(path_), before_);
  }
  // The log grows to a quarter of the base at most.
  int appended = 0;
  for (;; ++appended) {
    EditedTable table(path_);
    for (std::uint32_t row = 0; row < 20; ++row)
      table.SetString(6, static_cast<std::uint32_t>(appended * 20) + row, "rewritten note");
    if (!table.Append()) break;
  }
  EXPECT_GT(appended, 2);
  const Version3Layout at(ReadBytes(path_));
  EXPECT_LE(at.committedEnd - at.baseEnd, (at.baseEnd - tablefile::kBaseAt) / 4);
  {
    EditedTable table(path_);  // changes appended once are not appended again
    OneEdit(table);
    ASSERT_TRUE(table.Append());
    EXPECT_FALSE(table.Append());
  }
  {
    WriteBytes(path_, Version2Bytes(MakeEncodedTable(kRows)));  // an older version
    EditedTable table(path_);
    OneEdit(table);
    EXPECT_FALSE(table.Append());
  }
}

// A write that fails part way (a full disk at the record or at the slot, a file-size limit, a
// sync that fails) leaves the file as it was committed, and says why.
TEST_F(TableFileAppend, AFailedAppendLeavesTheFileAsItWas) {
  const std::string expected = Dump(LoadTableFile(path_));
  const auto failAt = [&](std::uint64_t from) {
    tablefile::FileSystemSeam seam;
    seam.beforeWrite = [from](std::uint64_t offset, std::size_t) {
      return offset >= from ? ENOSPC : 0;
    };
    return seam;
  };
  const std::vector<std::pair<const char*, tablefile::FileSystemSeam>> failures = {
      {"the record", failAt(before_.size())},
      {"the slot", failAt(0)},
  };
  for (const auto& [what, seam] : failures) {
    SCOPED_TRACE(what);
    EditedTable table(path_);
    OneEdit(table);
    {
      SeamInPlace inPlace(seam);
      EXPECT_EQ(ErrorOf([&] { table.Append(); }),
                Prefix() + "the disk is full (No space left on device)");
    }
    EXPECT_EQ(ReadBytes(path_), before_);
  }
  {
    EditedTable table(path_);
    OneEdit(table);
    int syncs = 0;
    tablefile::FileSystemSeam seam;
    seam.sync = [&](int) { return ++syncs == 2 ? EIO : 0; };  // the commit's
    SeamInPlace inPlace(seam);
    EXPECT_EQ(ErrorOf([&] { table.Append(); }), Prefix() + "Input/output error");
  }
  EXPECT_EQ(ReadBytes(path_), before_);
  const std::string limited = RunInChild([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{before_.size() + 16, before_.size() + 16};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    EditedTable table(path_);
    OneEdit(table);
    return ErrorOf([&] { table.Append(); });
  });
  EXPECT_EQ(limited, Prefix() + "the file would be too large (File too large)");
  EXPECT_EQ(ReadBytes(path_), before_);
  EXPECT_EQ(Dump(LoadTableFile(path_)), expected);
}

TEST_F(TableFileAppend, FilesThatMayNotBeAppendedToAreRefusedAndLinksFollowed) {
  EditedTable table(path_);
  OneEdit(table);
  ASSERT_EQ(::chmod(path_.c_str(), 0444), 0);
  EXPECT_EQ(ErrorOf([&] { table.Append(); }), Prefix() + "the file is read-only");
  ASSERT_EQ(::chmod(path_.c_str(), 0644), 0);
  const std::string other = folder_.File("other-name.cds");
  fs::create_hard_link(path_, other);
  EXPECT_EQ(ErrorOf([&] { table.Append(); }),
            Prefix() +
                "the file has other hard links (2 names in all), which would go on "
                "holding the old table");
  fs::remove(other);
  EXPECT_EQ(ReadBytes(path_), before_);

  const std::string link = folder_.File("link.cds");
  fs::create_symlink("t.cds", link);
  EditedTable throughLink(link);
  OneEdit(throughLink);
  ASSERT_TRUE(throughLink.Append());
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Dump(LoadTableFile(path_)), Dump(throughLink.store));
}

// A writer killed at any moment of its append leaves the state before it; the next writer cuts
// off what it wrote.
TEST_F(TableFileAppend, AWriterKilledWhileItAppendsLeavesTheStateBefore) {
  const std::string expected = Dump(LoadTableFile(path_));
  for (int sync = 1; sync <= 2; ++sync) {
    SCOPED_TRACE(sync);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      EditedTable table(path_);
      OneEdit(table);
      int syncs = 0;
      tablefile::FileSystemSeam seam;
      // Stopped before the record's sync, or before the slot's, until killed.
      seam.sync = [&](int) {
        if (++syncs == sync) {
          (void)!::write(ready[1], "x", 1);
          ::pause();
        }
        return 0;
      };
      tablefile::SetFileSystemSeam(seam);
      table.Append();
      ::_exit(0);
    }
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    // A reader meanwhile: the state before, the record not yet committed or the slot not yet
    // synced (but written, and so already the state after).
    const std::string seen = Dump(LoadTableFile(path_));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    const std::string now = Dump(LoadTableFile(path_));
    EXPECT_EQ(seen, now);
    if (sync == 1) {
      EXPECT_EQ(now, expected);
      EXPECT_GT(ReadBytes(path_).size(), before_.size());  // an uncommitted tail
      EditedTable next(path_);
      next.SetString(1, 12, "after a kill");
      ASSERT_TRUE(next.Append());
      EXPECT_EQ(Dump(LoadTableFile(path_)), Dump(next.store));
      EXPECT_EQ(ReadBytes(path_).size(), Version3Layout(ReadBytes(path_)).committedEnd);
      WriteBytes(path_, before_);
    } else {
      EXPECT_NE(now, expected);
    }
  }
}

// Two writers of the same state at once: they take turns, and the second finds the file changed.
TEST_F(TableFileAppend, TwoWritersTakeTurnsAndTheSecondFindsTheFileChanged) {
  EditedTable first(path_), second(path_);
  OneEdit(first);
  second.SetString(1, 20, "Second");
  std::string secondOutcome = "not run";
  std::thread secondWriter;
  {
    tablefile::FileSystemSeam seam;
    seam.sync = [&](int) {
      if (!secondWriter.joinable()) {
        secondWriter = std::thread([&] {
          try {
            secondOutcome = second.Append() ? "appended" : "not appended";
          } catch (const ETableFileChanged& error) {
            secondOutcome = "changed: " + error.Message();
          } catch (const EDBClient& error) {
            secondOutcome = error.Message();
          }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // it waits for the lock
      }
      return 0;
    };
    SeamInPlace inPlace(seam);
    ASSERT_TRUE(first.Append());
    secondWriter.join();
  }
  EXPECT_EQ(secondOutcome, "changed: The table file '" + path_ +
                               "' has changed since it was opened (another program may have "
                               "written it)");
  EXPECT_EQ(Dump(LoadTableFile(path_)), Dump(first.store));
}

// Two programs (two datasets) on one table, one of them closing by an append while the other
// has it open.
TEST_F(TableFileAppend, TwoProgramsOnOneTable) {
  TClientDataSet a("A"), b("B");
  a.SetFileName(path_);
  b.SetFileName(path_);
  a.Open();
  b.Open();
  a.Edit();
  a.FieldByName("Note").SetAsString("written by A");
  a.Post();
  a.Close();
  EXPECT_EQ(Version3Layout(ReadBytes(path_)).records.size(), 1u);

  TClientDataSet c("C");  // opened after the append: A's change is there
  c.SetFileName(path_);
  c.Open();
  EXPECT_EQ(c.FieldByName("Note").AsString(), "written by A");
  c.Close();

  b.SetRecNo(2);
  b.Edit();
  b.FieldByName("Note").SetAsString("written by B");
  b.Post();
  EXPECT_THROW(b.Close(), ETableFileChanged);
  EXPECT_TRUE(b.ChangesPending());
  b.SetWriteBack(TWriteBack::wbOverwrite);  // "Write over it": the whole table, B's
  b.Close();
  EXPECT_EQ(Version3Layout(ReadBytes(path_)).records.size(), 0u);
  a.Open();
  EXPECT_EQ(a.FieldByName("Note").AsString(), "note 0");
  a.SetRecNo(2);
  EXPECT_EQ(a.FieldByName("Note").AsString(), "written by B");
  // A program that appended notes the file's new identity, and appends again after it.
  a.Edit();
  a.FieldByName("Note").SetAsString("A again");
  a.Post();
  a.Close();
  a.Open();
  a.SetRecNo(2);
  a.Edit();
  a.FieldByName("Note").SetAsString("A a third time");
  a.Post();
  a.Close();
  EXPECT_EQ(Version3Layout(ReadBytes(path_)).records.size(), 2u);
}

}  // namespace
