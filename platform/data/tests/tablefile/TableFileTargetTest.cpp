// Where and how a table is written: through symbolic links to the real file, keeping its owner,
// group and mode; refused, with nothing written, where a rewrite would replace something that is
// not a table file, ignore a read-only file or split hard links; temporary files of killed
// writers cleaned away.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "TableFileTestSupport.h"
#include "tablefile/TableFile.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

struct stat StatOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

std::vector<std::string> TemporaryFilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().find(".tmp-") != std::string::npos)
      names.push_back(entry.path().filename().string());
  return names;
}

// Runs `body` in a child as "nobody" whose group is `group`, also a member of `extra`.
std::string RunAsNobody(gid_t group, gid_t extra, const std::function<std::string()>& body) {
  return RunInChild([&] {
    const gid_t groups[] = {group, extra};
    if (::setgroups(2, groups) != 0 || ::setgid(group) != 0 || ::setuid(kNobody) != 0)
      return std::string("could not become nobody");
    return body();
  });
}

#define REQUIRE_ROOT() \
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users"

struct LinkCase {
  const char* name;
  const char* link;    // the path the table is opened by, relative to the scratch folder
  const char* target;  // what the first link holds
  const char* real;    // the file that must get the table
};

void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.name; }

class TableFileSymlink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(TableFileSymlink, TheRealFileIsReplacedAndTheLinkKept) {
  const LinkCase& c = GetParam();
  TempFolder folder;
  fs::create_directories(folder.File("links"));
  fs::create_directories(folder.File("data"));
  const std::string real = folder.File(c.real);
  if (std::string(c.name) != "dangling") SaveTableFile(real, MakeTable(3));
  if (std::string(c.name) == "chain") fs::create_symlink(real, folder.File("links/middle.cds"));
  const std::string link = folder.File(c.link);
  // "@" stands for the scratch folder, for an absolute link.
  fs::create_symlink(c.target[0] == '@' ? folder.File(c.target + 1) : std::string(c.target), link);
  const std::string linkTarget = fs::read_symlink(link).string();

  const ColumnStore table = MakeTable(9);
  SaveTableFile(link, table);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link).string(), linkTarget);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(real)));
  EXPECT_EQ(Dump(LoadTableFile(real)), Dump(table));
  EXPECT_TRUE(TemporaryFilesIn(folder.File("links")).empty());
  EXPECT_TRUE(TemporaryFilesIn(folder.File("data")).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TableFileSymlink,
    ::testing::Values(LinkCase{"absolute", "links/t.cds", "@data/real.cds", "data/real.cds"},
                      LinkCase{"relative", "links/t.cds", "../data/real.cds", "data/real.cds"},
                      LinkCase{"chain", "links/t.cds", "middle.cds", "data/real.cds"},
                      LinkCase{"dangling", "links/t.cds", "../data/real.cds", "data/real.cds"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TableFileOwnership, RewriteKeepsOwnerGroupAndMode) {
  REQUIRE_ROOT();
  TempFolder folder;
  const std::string path = folder.File("t.cds");
  for (const mode_t mode : {0600u, 0640u, 0664u, 0604u}) {
    SaveTableFile(path, MakeTable(3));
    ASSERT_EQ(::chown(path.c_str(), kNobody, kNoGroup), 0);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    SaveTableFile(path, MakeTable(5));
    const struct stat info = StatOf(path);
    EXPECT_EQ(info.st_uid, kNobody) << std::oct << mode;
    EXPECT_EQ(info.st_gid, kNoGroup) << std::oct << mode;
    EXPECT_EQ(info.st_mode & 07777, mode);
    EXPECT_EQ(LoadTableFile(path).RowCount(), 5u);
  }
}

// A user who may not give the file away keeps its group, as a member of it: a file shared
// through a group stays readable to the others in it.
TEST(TableFileOwnership, SharedGroupIsKeptByAWriterWhoIsNotTheOwner) {
  REQUIRE_ROOT();
  constexpr gid_t kUsers = 100;
  TempFolder folder;
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0777), 0);
  const std::string path = folder.File("t.cds");
  SaveTableFile(path, MakeTable(3));
  ASSERT_EQ(::chown(path.c_str(), 0, kUsers), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0664), 0);
  // The writer's own group is another, so a new file would not have this one by itself.
  const std::string outcome = RunAsNobody(kNoGroup, kUsers, [&] {
    try {
      SaveTableFile(path, MakeTable(7));
      return std::string("written");
    } catch (const std::exception& error) {
      return std::string(error.what());
    }
  });
  ASSERT_EQ(outcome, "written");
  const struct stat info = StatOf(path);
  EXPECT_EQ(info.st_uid, kNobody);
  EXPECT_EQ(info.st_gid, kUsers);
  EXPECT_EQ(info.st_mode & 07777, 0664u);
}

// What a rewrite must not touch is refused before anything is written.
class TableFileRefusal : public ::testing::Test {
 protected:
  void SetUp() override {
    SaveTableFile(path_, MakeTable(4));
    old_ = ReadBytes(path_);
  }
  std::string Prefix(const std::string& path) const {
    return "Cannot write table file '" + path + "': ";
  }
  void ExpectNothingWritten() {
    EXPECT_EQ(ReadBytes(path_), old_);
    EXPECT_TRUE(TemporaryFilesIn(folder_.Path()).empty());
  }

  TempFolder folder_;
  std::string path_ = folder_.File("t.cds");
  std::string old_;
};

TEST_F(TableFileRefusal, ReadOnlyFile) {
  // No write permission for anyone: refused even for root, who could write it regardless.
  ASSERT_EQ(::chmod(path_.c_str(), 0444), 0);
  EXPECT_EQ(ErrorOf([&] { SaveTableFile(path_, MakeTable(5)); }),
            Prefix(path_) + "the file is read-only");
  EXPECT_EQ(StatOf(path_).st_mode & 07777, 0444u);
  ExpectNothingWritten();

  // Writable by its owner alone, in a folder anyone may write to.
  ASSERT_EQ(::chmod(path_.c_str(), 0644), 0);
  ASSERT_EQ(::chmod(folder_.Path().c_str(), 0777), 0);
  EXPECT_EQ(RunUnprivileged([&] { return ErrorOf([&] { SaveTableFile(path_, MakeTable(5)); }); }),
            Prefix(path_) + "the file is read-only");
  ExpectNothingWritten();
}

TEST_F(TableFileRefusal, HardLinkedFile) {
  const std::string other = folder_.File("other.cds");
  ASSERT_EQ(::link(path_.c_str(), other.c_str()), 0);
  EXPECT_EQ(ErrorOf([&] { SaveTableFile(other, MakeTable(5)); }),
            Prefix(other) +
                "the file has other hard links (2 names in all), which would go on holding the "
                "old table");
  EXPECT_EQ(StatOf(path_).st_ino, StatOf(other).st_ino);
  ExpectNothingWritten();
}

TEST_F(TableFileRefusal, SomethingThatIsNotAFile) {
  const std::string fifo = folder_.File("pipe.cds");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::string device = folder_.File("null.cds");
  fs::create_symlink("/dev/null", device);
  for (const std::string& path : {fifo, device}) {
    EXPECT_EQ(ErrorOf([&] { SaveTableFile(path, MakeTable(5)); }),
              Prefix(path) + "it is not a regular file");
  }
  EXPECT_TRUE(S_ISFIFO(StatOf(fifo).st_mode));
  EXPECT_TRUE(S_ISCHR(StatOf("/dev/null").st_mode));
  EXPECT_TRUE(fs::is_symlink(device));
  ExpectNothingWritten();
}

TEST_F(TableFileRefusal, LinkLoop) {
  const std::string loop = folder_.File("loop.cds");
  fs::create_symlink("loop.cds", loop);
  EXPECT_EQ(ErrorOf([&] { SaveTableFile(loop, MakeTable(5)); }),
            Prefix(loop) + "Too many levels of symbolic links");
  ExpectNothingWritten();
}

pid_t EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// The next write into a folder removes what killed writers left there, and nothing else.
TEST(TableFileTemporaryFiles, OnlyThoseOfEndedWritersAreRemoved) {
  TempFolder folder;
  const std::string dead = std::to_string(EndedProcess());
  const std::string self = std::to_string(::getpid());
  const std::vector<std::string> removed = {".t.cds.tmp-" + dead + "-1a2b-0",
                                            ".other.cds.tmp-" + dead + "-0-17"};
  const std::vector<std::string> kept = {
      ".t.cds.tmp-1-0-0",             // pid 1 runs
      ".t.cds.tmp-" + self + "-0-0",  // this writer
      ".t.cds.tmp-" + dead + "-0-0.bak",
      ".t.cds.tmp-" + dead + "-xyz-0",
      "t.cds.tmp-" + dead + "-0-0",
      ".notes",
  };
  for (const auto* names : {&removed, &kept})
    for (const std::string& name : *names) WriteBytes(folder.File(name), "half a table");
  fs::create_directory(folder.File(".dir.tmp-" + dead + "-0-0"));

  SaveTableFile(folder.File("t.cds"), MakeTable(3));
  std::vector<std::string> expected = kept;
  expected.push_back(".dir.tmp-" + dead + "-0-0");
  expected.push_back("t.cds");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder.Entries(), expected);
}

}  // namespace
