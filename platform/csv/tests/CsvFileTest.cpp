// The files of import and export: refusals name the file, and an output is all or nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "CsvExport.h"
#include "CsvImport.h"
#include "Files.h"

namespace {

namespace fs = std::filesystem;

// Runs file imports and exports against real files in a new temporary folder for each test, and
// compares whole error messages and folder listings. SetUp makes the folder and TearDown removes
// it with whatever is left inside, so tests share nothing on disk. ErrorOf turns a thrown
// Exception into text to compare, and Entries reveals anything left beside a target.
class CsvFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X in place, so folder_ may only be taken from the pattern after
    // the call.
    std::string pattern = (fs::temp_directory_path() / "csvfiles-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string File(const std::string& name) const { return (folder_ / name).string(); }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_))
      names.push_back(entry.path().filename().string());
    // directory_iterator promises no order, and the listing is compared as a whole.
    std::sort(names.begin(), names.end());
    return names;
  }
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
  static std::string ErrorOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const Exception& error) {
      return error.Message();
    }
    // A call that wrongly succeeds then fails the comparison. Exceptions not derived from
    // Exception pass through.
    return "no error";
  }

  fs::path folder_;
};

TEST_F(CsvFiles, ImportRefusalsNameTheFile) {
  const std::string csv = File("data.csv"), fifo = File("pipe.csv");
  Write(csv, "a,b\n1,2\n3\n");
  // A blocking open of a FIFO for reading waits for a writer, and there is none here, so a missing
  // check of the file's kind could hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto importError = [](const std::string& path) {
    return ErrorOf([&] { ImportCsvFile(path, {}); });
  };
  EXPECT_EQ(importError(csv),
            "Cannot read CSV file '" + csv + "': line 3: 1 field, the header has 2");
  EXPECT_EQ(importError(File("absent.csv")),
            "Cannot read CSV file '" + File("absent.csv") + "': the file does not exist");
  EXPECT_EQ(importError(folder_.string()),
            "Cannot read CSV file '" + folder_.string() + "': it is a folder, not a file");
  EXPECT_EQ(importError(fifo), "Cannot read CSV file '" + fifo + "': it is not a regular file");
}

TEST_F(CsvFiles, ExportReplacesTheFileWhole) {
  const std::string target = File("out.csv");
  Write(target, "old contents\n");
  ::chmod(target.c_str(), 0640);
  std::istringstream input("Name,Count\nZoë,3\n");
  const ColumnStore table = ImportCsv(input, {});
  ExportCsvFile(table, target);
  EXPECT_EQ(Read(target), "Name,Count\nZoë,3\n");
  struct stat info {};
  ::stat(target.c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  // The target stands alone, so no helper file of the export is left beside it.
  EXPECT_EQ(Entries(), std::vector<std::string>{"out.csv"});

  EXPECT_EQ(ErrorOf([&] { ExportCsvFile(table, File("none/out.csv")); }),
            "Cannot write CSV file '" + File("none/out.csv") + "': the folder '" + File("none") +
                "' does not exist");
  EXPECT_EQ(ErrorOf([&] { ExportCsvFile(table, folder_.string()); }),
            "Cannot write CSV file '" + folder_.string() + "': it is a folder, not a file");
}

TEST_F(CsvFiles, AnUncommittedOutputLeavesTheTargetAsItWas) {
  const std::string target = File("out.csv");
  Write(target, "old contents\n");
  {
    // The block ends after a Write and nothing else, so the destructor runs as it would if an
    // export threw midway.
    OutputFile output(target, "Cannot write CSV file");
    output.Write("half a new file");
  }
  EXPECT_EQ(Read(target), "old contents\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"out.csv"});
}

TEST_F(CsvFiles, SameFileThroughALink) {
  const std::string table = File("t.cds"), link = File("link.cds");
  Write(table, "x");
  fs::create_symlink(table, link);
  EXPECT_TRUE(IsSameFile(table, link));
  // A path that does not exist is the same file as nothing; the answer is false, not an exception.
  EXPECT_FALSE(IsSameFile(table, File("absent.cds")));
}

}  // namespace
