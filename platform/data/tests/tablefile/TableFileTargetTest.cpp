// Where and how a table is written: through symbolic links to the real file (but not another
// user's in a shared folder), keeping its owner, group and mode; refused, with nothing written,
// where a rewrite would replace something that is not a table file, ignore a read-only file or
// split hard links; temporary files private from the start, and those of killed writers cleaned
// away.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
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

// A process that holds `path` locked as a writer does, until the returned descriptor (the write
// end of a pipe it waits on) is closed.
class LockHolder {
 public:
  explicit LockHolder(const std::string& path) {
    int ready[2], release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
    child_ = ::fork();
    if (child_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      const int fd = ::open(path.c_str(), O_RDONLY);
      const char locked = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
      (void)!::write(ready[1], &locked, 1);
      char byte;
      (void)!::read(release[0], &byte, 1);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char locked = 'n';
    (void)!::read(ready[0], &locked, 1);
    ::close(ready[0]);
    locked_ = locked == 'y';
  }
  ~LockHolder() {
    ::close(release_);
    ::waitpid(child_, nullptr, 0);
  }
  bool Locked() const { return locked_; }

 private:
  pid_t child_ = -1;
  int release_ = -1;
  bool locked_ = false;
};

// The next write into a folder removes the temporary files no writer holds, whatever process id
// their names carry, and nothing else.
TEST(TableFileTemporaryFiles, OnlyThoseNoWriterHoldsAreRemoved) {
  TempFolder folder;
  const std::string self = std::to_string(::getpid());
  const std::vector<std::string> removed = {".t.cds.tmp-99999999-1a2b-0",
                                            ".other.cds.tmp-" + self + "-0-17", ".t.cds.tmp-1-0-0"};
  const std::string held = ".t.cds.tmp-99999998-0-0";  // by a writer this process cannot see
  const std::vector<std::string> kept = {
      held, ".t.cds.tmp-1-0-0.bak", ".t.cds.tmp-1-xyz-0", "t.cds.tmp-1-0-0", ".notes",
  };
  for (const auto* names : {&removed, &kept})
    for (const std::string& name : *names) WriteBytes(folder.File(name), "half a table");
  fs::create_directory(folder.File(".dir.tmp-1-0-0"));

  const LockHolder writer(folder.File(held));
  ASSERT_TRUE(writer.Locked());
  SaveTableFile(folder.File("t.cds"), MakeTable(3));
  std::vector<std::string> expected = kept;
  expected.push_back(".dir.tmp-1-0-0");
  expected.push_back("t.cds");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder.Entries(), expected);
}

// A writer delayed in its sync while a writer in another PID namespace (a container, a sandbox)
// writes into the same folder: the other's sweep, which cannot see this writer's process, leaves
// its temporary file alone.
TEST(TableFileTemporaryFiles, AWriterInAnotherPidNamespaceLeavesALiveOnesFileAlone) {
  REQUIRE_ROOT();
  TempFolder folder;
  const std::string path = folder.File("t.cds");
  SaveTableFile(path, MakeTable(3));
  std::string swept;
  tablefile::FileSystemSeam seam;
  seam.sync = [&](int fd) {
    struct stat info {};
    if (!swept.empty() || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    swept = RunInChild([&] {
      tablefile::SetFileSystemSeam({});  // the other writer syncs as usual
      if (::unshare(CLONE_NEWPID) != 0) return std::string("no PID namespace");
      const pid_t inside = ::fork();
      if (inside == 0) {
        // Process 1 of its namespace, where this test's process does not exist.
        const bool blind = ::getpid() == 1;
        const std::string error =
            ErrorOf([&] { SaveTableFile(folder.File("other.cds"), MakeTable(2)); });
        ::_exit(blind && error == "no error" ? 0 : 1);
      }
      int status = 0;
      ::waitpid(inside, &status, 0);
      return std::string(WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "swept" : "failed");
    });
    return 0;
  };
  {
    const SeamInPlace inPlace(std::move(seam));
    SaveTableFile(path, MakeTable(9));
  }
  ASSERT_EQ(swept, "swept");
  EXPECT_EQ(LoadTableFile(path).RowCount(), 9u);
  EXPECT_EQ(LoadTableFile(folder.File("other.cds")).RowCount(), 2u);
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"other.cds", "t.cds"}));
}

// Another user who watches the folder, opening every temporary file as soon as it sees it.
// Returns how many it saw and how many it opened, once `write` has run.
std::pair<int, int> WatchAsNobody(const std::string& folder, const std::function<void()>& write) {
  int ready[2], stop[2], results[2];
  if (::pipe(ready) != 0 || ::pipe(stop) != 0 || ::pipe(results) != 0) return {-1, -1};
  const pid_t watcher = ::fork();
  if (watcher == 0) {
    ::close(ready[0]);
    ::close(stop[1]);
    ::close(results[0]);
    if (::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0) ::_exit(1);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    (void)!::write(ready[1], "r", 1);
    int seen = 0, opened = 0;
    for (pollfd done{stop[0], POLLIN, 0}; ::poll(&done, 1, 0) == 0;) {
      ::lseek(dir, 0, SEEK_SET);
      DIR* listing = ::fdopendir(::dup(dir));
      while (const dirent* entry = listing ? ::readdir(listing) : nullptr) {
        if (!std::strstr(entry->d_name, ".tmp-")) continue;
        ++seen;
        const int fd = ::openat(dir, entry->d_name, O_RDONLY | O_NONBLOCK);
        if (fd >= 0) ++opened, ::close(fd);
      }
      if (listing) ::closedir(listing);
    }
    const int counts[2] = {seen, opened};
    (void)!::write(results[1], counts, sizeof counts);
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(stop[0]);
  ::close(results[1]);
  char byte;
  (void)!::read(ready[0], &byte, 1);
  write();
  ::close(stop[1]);
  int counts[2] = {-1, -1};
  (void)!::read(results[0], counts, sizeof counts);
  ::waitpid(watcher, nullptr, 0);
  ::close(ready[0]);
  ::close(results[0]);
  return {counts[0], counts[1]};
}

// Another user watching the folder while a private table is rewritten over and over never gets
// to open a temporary file: each is unnamed until it holds its final owner and mode, or made
// with mode 0600 where the file system has no unnamed files.
TEST(TableFilePrivacy, AWatcherOfAnotherUserOpensNoTemporaryFile) {
  REQUIRE_ROOT();
  TempFolder folder;
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
  const std::string path = folder.File("t.cds");
  SaveTableFile(path, MakeTable(3));
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  for (const bool withoutUnnamedFiles : {false, true}) {
    SCOPED_TRACE(withoutUnnamedFiles ? "named temporary files" : "unnamed temporary files");
    tablefile::FileSystemSeam seam;
    seam.withoutUnnamedFiles = withoutUnnamedFiles;
    const SeamInPlace inPlace(std::move(seam));
    const auto [seen, opened] = WatchAsNobody(folder.Path(), [&] {
      for (int write = 0; write < 150; ++write) SaveTableFile(path, MakeTable(2000));
    });
    EXPECT_GT(seen, 0);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(StatOf(path).st_mode & 07777, 0600u);
  }
}

// A symbolic link in a sticky folder that anyone may write to (/tmp, a shared drop folder) is
// followed only when it is the folder owner's or this user's: another user's may have been put
// there to make the write land on a file it names.
TEST(TableFileSharedFolder, AnotherUsersLinkIsNotFollowed) {
  REQUIRE_ROOT();
  TempFolder folder;
  fs::create_directory(folder.File("shared"));
  ASSERT_EQ(::chmod(folder.File("shared").c_str(), 01777), 0);
  const std::string secret = folder.File("secret.cds");
  SaveTableFile(secret, MakeTable(2));
  const std::string before = ReadBytes(secret);
  for (const std::string name : {"shared/t.cds", "shared/sub"}) {
    const std::string link = folder.File(name);
    fs::create_symlink(name == "shared/sub" ? folder.Path() : secret, link);
    ASSERT_EQ(::lchown(link.c_str(), kNobody, kNoGroup), 0);
  }
  for (const std::string& path :
       {folder.File("shared/t.cds"), folder.File("shared/sub/secret.cds")}) {
    SCOPED_TRACE(path);
    const std::string link = path.substr(0, path.find("/", folder.File("shared/").size()));
    EXPECT_EQ(ErrorOf([&] { SaveTableFile(path, MakeTable(9)); }),
              "Cannot write table file '" + path + "': the symbolic link '" + link +
                  "' is not followed: it is in a folder that anyone may write to, and another "
                  "user made it");
  }
  EXPECT_EQ(ReadBytes(secret), before);
  // The folder's owner's links are followed, and so are this user's.
  ASSERT_EQ(::lchown(folder.File("shared/t.cds").c_str(), 0, 0), 0);
  SaveTableFile(folder.File("shared/t.cds"), MakeTable(9));
  EXPECT_EQ(LoadTableFile(secret).RowCount(), 9u);
  EXPECT_TRUE(fs::is_symlink(folder.File("shared/t.cds")));
}

// A table saved where there was none takes the access it is given: a copy of a private table
// is private too.
TEST(TableFileOwnership, ANewFileTakesTheAccessItIsGiven) {
  REQUIRE_ROOT();
  TempFolder folder;
  const FileAccess like{0640, kNobody, kNoGroup};
  for (const SaveOptions& options :
       {SaveOptions::AsNewFile(like), SaveOptions::WhereNothingIs(like)}) {
    const std::string path = folder.File(options.createNew ? "new.cds" : "gone.cds");
    SaveTableFile(path, MakeTable(3), options);
    const struct stat info = StatOf(path);
    EXPECT_EQ(info.st_mode & 07777, 0640u) << path;
    EXPECT_EQ(info.st_uid, kNobody);
    EXPECT_EQ(info.st_gid, kNoGroup);
  }
}

}  // namespace
