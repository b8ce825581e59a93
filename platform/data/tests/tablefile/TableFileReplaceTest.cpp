// Putting a new table in place: only over the file that was loaded (a file that changed, went or
// can no longer be looked at is never overwritten unseen), only where nothing is for a new file,
// and only once the temporary file is synced.
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "DBErrors.h"
#include "TableFileTestSupport.h"
#include "tablefile/PosixFile.h"
#include "tablefile/TableFile.h"

namespace fs = std::filesystem;
using tablefile::FolderOf;

namespace {

tablefile::FileSystemSeam WithSync(std::function<int(int)> sync) {
  tablefile::FileSystemSeam seam;
  seam.sync = std::move(sync);
  return seam;
}

tablefile::FileSystemSeam BeforeReplacing(std::function<void()> act, bool withoutExchange) {
  tablefile::FileSystemSeam seam;
  seam.beforeReplace = std::move(act);
  seam.withoutExchange = withoutExchange;
  return seam;
}

// Puts `sync` in the place of fsync for one test.
class SyncHook : public SeamInPlace {
 public:
  explicit SyncHook(std::function<int(int)> sync) : SeamInPlace(WithSync(std::move(sync))) {}
};

// Runs `act` after the last check, just before the new file is put in place.
class BeforeReplace : public SeamInPlace {
 public:
  explicit BeforeReplace(std::function<void()> act, bool withoutExchange = false)
      : SeamInPlace(BeforeReplacing(std::move(act), withoutExchange)) {}
};

// Another program's way of replacing a file: a whole new one renamed over it. The new one is
// made at once; the rename is the returned action.
std::function<void()> ReplaceByRename(const std::string& path, const ColumnStore& table) {
  const std::string other = FolderOf(path) + "/other-program.cds";
  SaveTableFile(other, table);
  return [other, path] { fs::rename(other, path); };
}

bool IsRegular(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

std::vector<std::string> Leftovers(const TempFolder& folder) {
  std::vector<std::string> names;
  for (const std::string& name : folder.Entries())
    if (name.find(".tmp-") != std::string::npos) names.push_back(name);
  return names;
}

// "changed: <message>" for ETableFileChanged, the message of another error, or "written".
std::string Outcome(const std::function<void()>& save) {
  try {
    save();
    return "written";
  } catch (const ETableFileChanged& error) {
    return "changed: " + error.Message();
  } catch (const EDBClient& error) {
    return error.Message();
  }
}

class TableFileChanged : public ::testing::Test {
 protected:
  void SetUp() override {
    SaveTableFile(path_, MakeTable(4));
    LoadTableFile(path_, &loaded_);
  }
  std::string SaveChecked() {
    return Outcome([&] { SaveTableFile(path_, MakeTable(9), SaveOptions::Over(loaded_)); });
  }
  std::string Changed(const std::string& what) const {
    return "changed: The table file '" + path_ + "' " + what;
  }

  TempFolder folder_;
  std::string path_ = folder_.File("t.cds");
  TableFileIdentity loaded_;
};

TEST_F(TableFileChanged, TheFileAsLoadedIsWritten) {
  EXPECT_EQ(SaveChecked(), "written");
  EXPECT_EQ(LoadTableFile(path_).RowCount(), 9u);
}

struct Change {
  const char* name;
  std::function<void(const std::string& path)> make;
  const char* what;
};

TEST_F(TableFileChanged, AChangedFileIsNeverOverwritten) {
  const char* kChanged = "has changed since it was opened (another program may have written it)";
  const std::vector<Change> changes = {
      {"another program wrote it", [](const std::string& p) { SaveTableFile(p, MakeTable(6)); },
       kChanged},
      {"rewritten in place, same size", [](const std::string& p) { WriteBytes(p, ReadBytes(p)); },
       kChanged},
      {"replaced by a copy with the same size and time",
       [](const std::string& p) {
         const std::string copy = p + ".copy";
         fs::copy_file(p, copy);
         fs::last_write_time(copy, fs::last_write_time(p));
         fs::rename(copy, p);
       },
       kChanged},
      {"removed", [](const std::string& p) { fs::remove(p); }, "is no longer there"},
      {"a folder in its place",
       [](const std::string& p) {
         fs::remove(p);
         fs::create_directory(p);
       },
       kChanged},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    SaveTableFile(path_, MakeTable(4));
    LoadTableFile(path_, &loaded_);
    change.make(path_);
    const bool exists = fs::exists(path_);
    const std::string before = exists && fs::is_regular_file(path_) ? ReadBytes(path_) : "";
    EXPECT_EQ(SaveChecked(), Changed(change.what));
    EXPECT_EQ(fs::exists(path_), exists);
    if (!before.empty()) {
      EXPECT_EQ(ReadBytes(path_), before);
    }
    EXPECT_TRUE(Leftovers(folder_).empty());
    fs::remove_all(path_);
  }
}

TEST_F(TableFileChanged, AFileThatCanNoLongerBeLookedAt) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to hide the file from another user";
  fs::create_directory(folder_.File("private"));
  const std::string path = folder_.File("private/t.cds");
  SaveTableFile(path, MakeTable(4));
  TableFileIdentity identity;
  LoadTableFile(path, &identity);
  ASSERT_EQ(::chmod(folder_.File("private").c_str(), 0700), 0);
  const std::string outcome = RunUnprivileged([&] {
    return Outcome([&] { SaveTableFile(path, MakeTable(9), SaveOptions::Over(identity)); });
  });
  EXPECT_EQ(outcome,
            "changed: The table file '" + path + "' can no longer be read (Permission denied)");
  EXPECT_EQ(LoadTableFile(path).RowCount(), 4u);
}

// The check is made again after the long part of the write, just before the file is put in
// place: a program that wrote the file meanwhile, in place or by a rename, is caught.
TEST_F(TableFileChanged, AChangeWhileTheTableIsWrittenIsCaught) {
  const std::vector<std::pair<const char*, std::function<void()>>> others = {
      {"in place", [&] { WriteBytes(path_, ReadBytes(path_) + "more"); }},
      {"by a rename", ReplaceByRename(path_, MakeTable(2))},
  };
  for (const auto& [how, write] : others) {
    SCOPED_TRACE(how);
    SaveTableFile(path_, MakeTable(4));
    LoadTableFile(path_, &loaded_);
    bool written = false;
    std::string there;
    {
      SyncHook hook([&](int fd) {
        if (IsRegular(fd) && !written) {
          written = true;
          write();
          there = ReadBytes(path_);
        }
        return 0;
      });
      EXPECT_EQ(SaveChecked(), Changed("has changed since it was opened (another program may "
                                       "have written it)"));
    }
    EXPECT_EQ(ReadBytes(path_), there);
    EXPECT_TRUE(Leftovers(folder_).empty());
  }
}

// A writer holds the file it replaces locked until it is done: a second writer meanwhile waits
// its turn, and then finds, before it writes anything, that the table is no longer the one it
// read.
TEST_F(TableFileChanged, ASecondWriterWaitsItsTurnAndFindsTheFileChanged) {
  std::string second = "not run";
  std::thread secondWriter;
  {
    SyncHook hook([&](int fd) {
      if (IsRegular(fd) && !secondWriter.joinable()) {
        secondWriter = std::thread([&] { second = SaveChecked(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // it waits for the lock
      }
      return 0;
    });
    EXPECT_EQ(SaveChecked(), "written");
    secondWriter.join();
  }
  EXPECT_EQ(second, Changed("has changed since it was opened (another program may have written "
                            "it)"));
  EXPECT_EQ(LoadTableFile(path_).RowCount(), 9u);
  EXPECT_TRUE(Leftovers(folder_).empty());
}

// A file renamed over the table after the last check comes out of the exchange, is put back
// and the change reported; the new table is not left in its place.
TEST_F(TableFileChanged, AFileRenamedInAfterTheLastCheckIsPutBack) {
  std::string there;
  {
    BeforeReplace hook([&, rename = ReplaceByRename(path_, MakeTable(2))] {
      rename();
      there = ReadBytes(path_);
    });
    EXPECT_EQ(SaveChecked(), Changed("has changed since it was opened (another program may have "
                                     "written it)"));
  }
  EXPECT_EQ(ReadBytes(path_), there);
  EXPECT_TRUE(Leftovers(folder_).empty());
  // So is one put in the place of a file replaced without a check of its identity.
  {
    BeforeReplace hook(ReplaceByRename(path_, MakeTable(3)));
    EXPECT_EQ(ErrorOf([&] { SaveTableFile(path_, MakeTable(9)); }),
              "The table file '" + path_ +
                  "' was replaced by another file while the new one was written");
  }
  EXPECT_EQ(LoadTableFile(path_).RowCount(), 3u);
  EXPECT_TRUE(Leftovers(folder_).empty());
}

// The path is followed again before the file is put in place: a link pointed elsewhere while the
// table was written leaves both files as they were, the one checked and the one it now names.
TEST(TableFileRelinked, APathThatLeadsElsewhereNowIsRefused) {
  TempFolder folder;
  const std::string first = folder.File("first.cds"), second = folder.File("second.cds");
  SaveTableFile(first, MakeTable(3));
  SaveTableFile(second, MakeTable(4));
  const std::string link = folder.File("t.cds");
  fs::create_symlink("first.cds", link);
  bool relinked = false;
  {
    SyncHook hook([&](int fd) {
      if (IsRegular(fd) && !relinked) {
        relinked = true;
        fs::remove(link);
        fs::create_symlink("second.cds", link);
      }
      return 0;
    });
    EXPECT_EQ(ErrorOf([&] { SaveTableFile(link, MakeTable(9)); }),
              "The table file '" + link +
                  "' now leads to another place (a link or a folder on the way was changed while "
                  "the new one was written)");
  }
  EXPECT_EQ(LoadTableFile(first).RowCount(), 3u);
  EXPECT_EQ(LoadTableFile(second).RowCount(), 4u);
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"first.cds", "second.cds", "t.cds"}));
}

// Where the file system cannot exchange two files, the new one is renamed over the old after
// the last check.
TEST_F(TableFileChanged, WithoutAnExchangeTheFileIsRenamedInPlace) {
  BeforeReplace hook([] {}, true);
  EXPECT_EQ(SaveChecked(), "written");
  EXPECT_EQ(LoadTableFile(path_).RowCount(), 9u);
  EXPECT_TRUE(Leftovers(folder_).empty());
}

class TableFileCreateNew : public ::testing::Test {
 protected:
  std::string Create(const std::string& path) {
    return Outcome([&] { SaveTableFile(path, MakeTable(5), SaveOptions::AsNewFile()); });
  }
  TempFolder folder_;
};

TEST_F(TableFileCreateNew, PutsTheTableWhereNothingIs) {
  const std::string path = folder_.File("t-edits-1.cds");
  EXPECT_EQ(Create(path), "written");
  EXPECT_EQ(Dump(LoadTableFile(path)), Dump(MakeTable(5)));
  EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"t-edits-1.cds"});
}

TEST_F(TableFileCreateNew, NeverReplacesAnything) {
  const std::string file = folder_.File("file.cds");
  WriteBytes(file, "someone's file");
  const std::string dangling = folder_.File("dangling.cds");
  fs::create_symlink("nowhere.cds", dangling);
  for (const std::string& path : {file, dangling})
    EXPECT_EQ(Create(path),
              "Cannot write table file '" + path + "': a file of that name exists already");
  EXPECT_EQ(ReadBytes(file), "someone's file");
  EXPECT_FALSE(fs::exists(folder_.File("nowhere.cds")));

  // Nor one that appears while the table is being written.
  const std::string late = folder_.File("late.cds");
  SyncHook hook([&](int) {
    if (!fs::exists(late)) WriteBytes(late, "came first");
    return 0;
  });
  EXPECT_EQ(Create(late),
            "Cannot write table file '" + late + "': a file of that name exists already");
  EXPECT_EQ(ReadBytes(late), "came first");
  EXPECT_TRUE(Leftovers(folder_).empty());
}

struct SyncCall {
  bool regular;
  ino_t inode;
  off_t size;
  std::string targetThen;  // the target's bytes when the call was made
};

TEST(TableFileSync, TheTemporaryFileIsSyncedBeforeItIsRenamed) {
  TempFolder folder;
  const std::string path = folder.File("t.cds");
  SaveTableFile(path, MakeTable(4));
  const std::string old = ReadBytes(path);
  std::vector<SyncCall> calls;
  {
    SyncHook hook([&](int fd) {
      struct stat info {};
      ::fstat(fd, &info);
      calls.push_back({S_ISREG(info.st_mode), info.st_ino, info.st_size, ReadBytes(path)});
      return 0;
    });
    SaveTableFile(path, MakeTable(30));
  }
  struct stat written {};
  ASSERT_EQ(::stat(path.c_str(), &written), 0);
  ASSERT_EQ(calls.size(), 2u);
  // First the new file, whole, while the old one is still in place; then the folder.
  EXPECT_TRUE(calls[0].regular);
  EXPECT_EQ(calls[0].inode, written.st_ino);
  EXPECT_EQ(calls[0].size, written.st_size);
  EXPECT_EQ(calls[0].targetThen, old);
  EXPECT_FALSE(calls[1].regular);
  EXPECT_NE(calls[1].targetThen, old);
}

TEST(TableFileSync, AFailedSyncLeavesTheOldFileWhole) {
  TempFolder folder;
  const std::string path = folder.File("t.cds");
  SaveTableFile(path, MakeTable(4));
  const std::string old = ReadBytes(path);
  for (const auto& [error, cause] :
       {std::pair{EIO, "Input/output error"},
        std::pair{ENOSPC, "the disk is full (No space left on device)"}}) {
    SyncHook hook([error = error](int fd) { return IsRegular(fd) ? error : 0; });
    EXPECT_EQ(ErrorOf([&] { SaveTableFile(path, MakeTable(30)); }),
              "Cannot write table file '" + path + "': " + cause);
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"t.cds"});
  }
}

}  // namespace
