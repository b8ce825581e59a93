// A writer killed at any moment leaves the old table or the new one on disk, whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "TableFileTestSupport.h"
#include "tablefile/TableFile.h"

namespace {

using Clock = std::chrono::steady_clock;

pid_t StartSaveInChild(const std::string& path, const ColumnStore& table) {
  const pid_t child = ::fork();
  if (child == 0) {
    SaveTableFile(path, table);
    ::_exit(0);
  }
  return child;
}

TEST(TableFileInterruptedWrite, FileIsAlwaysTheOldOrTheNewTable) {
  TempFolder folder;
  const std::string path = folder.File("t.cds");
  const ColumnStore oldTable = MakeTable(50'000);
  ColumnStore newTable = MakeTable(60'000);
  newTable.SetString(1, 0, "changed");
  newTable.MarkDead(7);
  SaveTableFile(path, oldTable);
  const std::string oldDump = Dump(oldTable), newDump = Dump(newTable);

  // Kill points spread over a little more than one whole write, measured here.
  const auto start = Clock::now();
  ::waitpid(StartSaveInChild(folder.File("timing.cds"), newTable), nullptr, 0);
  const auto writeTime = Clock::now() - start;
  constexpr int kKills = 40;
  int sawOld = 0, sawNew = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    const pid_t child = StartSaveInChild(path, newTable);
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(writeTime * kill / (kKills - 8));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    const std::string onDisk = Dump(LoadTableFile(path));
    if (onDisk == oldDump) {
      ++sawOld;
    } else {
      ASSERT_EQ(onDisk, newDump) << "after kill " << kill;
      ++sawNew;
      SaveTableFile(path, oldTable);
    }
  }
  EXPECT_GT(sawOld, 0);
  EXPECT_GT(sawNew, 0);

  // A writer killed half way leaves a hidden, uniquely named temporary file, which the next write
  // into the folder removes.
  std::vector<std::string> leftovers;
  for (int attempt = 0; attempt < 20 && leftovers.empty(); ++attempt) {
    const pid_t child = StartSaveInChild(path, newTable);
    // Killed once its temporary file is there (or after a whole write, to try again).
    for (const auto until = Clock::now() + writeTime * 4; Clock::now() < until;) {
      if (folder.Entries().size() > 2) break;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    for (const std::string& name : folder.Entries())
      if (name != "t.cds" && name != "timing.cds") leftovers.push_back(name);
  }
  ASSERT_FALSE(leftovers.empty());
  for (const std::string& name : leftovers) EXPECT_EQ(name.rfind(".t.cds.tmp-", 0), 0u) << name;
  SaveTableFile(path, newTable);
  EXPECT_EQ(Dump(LoadTableFile(path)), newDump);
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"t.cds", "timing.cds"}));
}

}  // namespace
