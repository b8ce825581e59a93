#include "tablefile/SafeWrite.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <system_error>
#include <thread>

#include "DBErrors.h"
#include "SaveFile.h"

namespace tablefile {
namespace {

using Expect = WriteRules::Expect;

constexpr const char* kChangedSinceOpened =
    "has changed since it was opened (another program may have written it)";
constexpr const char* kReplacedMeanwhile =
    "was replaced by another file while the new one was written";

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool SameFolder(int a, int b) {
  struct stat first {
  }, second{};
  return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && SameFile(first, second);
}

// Closes the descriptor on a thread of its own; closes it here when no thread can be started.
// The last descriptor of a replaced file frees its blocks, which takes long for a large file on
// a disk that discards them.
void CloseInBackground(UniqueFd fd) {
  if (!fd.Valid()) return;
  try {
    std::thread([owned = std::move(fd)]() mutable { owned.Close(); }).detach();
  } catch (const std::system_error&) {
  }
}

}  // namespace

TableFileIdentity IdentityOf(const struct stat& info) {
  TableFileIdentity identity;
  identity.device = static_cast<std::uint64_t>(info.st_dev);
  identity.inode = static_cast<std::uint64_t>(info.st_ino);
  identity.size = static_cast<std::int64_t>(info.st_size);
  identity.modifiedNs =
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
  identity.access = {static_cast<std::uint32_t>(info.st_mode & 07777), info.st_uid, info.st_gid};
  return identity;
}

namespace {

[[noreturn]] void Refuse(const WriteRules& rules, const std::string& cause) {
  throw EDBClient(rules.refusal + ": " + cause);
}

[[noreturn]] void Changed(const WriteRules& rules, const std::string& what) {
  if (rules.changed.empty()) Refuse(rules, "it " + what);
  throw ETableFileChanged(rules.changed + " " + what);
}

[[noreturn]] void Unresolved(const WriteRules& rules, int error, const ResolvedPath& at) {
  if (error == kUntrustedLink)
    Refuse(rules, "the symbolic link '" + at.display +
                      "' is not followed: it is in a folder that anyone may write to, and "
                      "another user made it");
  const bool missing = error == ENOENT || error == ENOTDIR;
  if (rules.expect == Expect::kThisFile)
    Changed(rules,
            missing ? "is no longer there" : "can no longer be read (" + ErrnoText(error) + ")");
  if (missing) Refuse(rules, "the folder '" + FolderOf(at.display) + "' does not exist");
  Refuse(rules, ErrnoText(error));
}

// The part of an identity a look at the path tells: all of it but a table file's committed state.
bool SameStat(const struct stat& info, const TableFileIdentity& identity) {
  TableFileIdentity seen = IdentityOf(info);
  seen.generation = identity.generation;
  seen.baseEnd = identity.baseEnd;
  seen.committedEnd = identity.committedEnd;
  return seen == identity;
}

// The identity of the file open as `fd`, its state as the rules tell it.
TableFileIdentity IdentityOfOpen(int fd, const WriteRules& rules) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return {};
  TableFileIdentity identity = IdentityOf(info);
  if (rules.noteState) rules.noteState(fd, identity);
  return identity;
}

// Takes the lock of `fd`, waiting for another writer's turn to end. False when it did not.
bool LockInTurn(int fd, const WriteRules& rules) {
  constexpr auto kStep = std::chrono::milliseconds(10);
  constexpr int kSteps = 6000;  // a minute: a large table takes seconds to write whole
  for (int step = 0; step < kSteps; ++step) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (rules.whileWaiting) rules.whileWaiting();
    std::this_thread::sleep_for(kStep);
  }
  return false;
}

struct Target {
  ResolvedPath at;
  UniqueFd old;  // the file to be replaced or appended to, open and locked; none when nothing is
};

// Step 1; `appending` opens the old file for reading and writing.
Target Examine(const std::string& path, const WriteRules& rules, bool appending = false) {
  Target target;
  ResolvedPath& at = target.at;
  if (const int error = ResolvePath(path, at, rules.expect != Expect::kNewName))
    Unresolved(rules, error, at);
  switch (rules.expect) {
    case Expect::kNewName:
      if (at.exists) Refuse(rules, "a file of that name exists already");
      break;
    case Expect::kNothing:
      if (at.exists) Changed(rules, kChangedSinceOpened);
      break;
    case Expect::kThisFile:
      if (!at.exists) Changed(rules, "is no longer there");
      // A state that only the open file tells is checked once its lock is held, below.
      if (!SameStat(at.info, rules.identity)) Changed(rules, kChangedSinceOpened);
      break;
    case Expect::kAnyFile:
      break;
  }
  if (!at.exists) return target;
  const struct stat& info = at.info;
  if (S_ISDIR(info.st_mode)) Refuse(rules, "it is a folder, not a file");
  if (!S_ISREG(info.st_mode)) {
    if (rules.special != WriteRules::Special::kRefuse &&
        (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)))
      return target;
    Refuse(rules, "it is not a regular file");
  }
  if (!MayWrite(at.folder.Get(), at.name, info)) Refuse(rules, "the file is read-only");
  if (info.st_nlink > 1)
    Refuse(rules, "the file has other hard links (" + std::to_string(info.st_nlink) +
                      " names in all), which would go on holding the old " + rules.contents);
  // Held open and locked from here on, so that it can be known again once it has been moved. A
  // file this user may write but not read is replaced without that.
  target.old = UniqueFd(
      ::openat(at.folder.Get(), at.name.c_str(),
               (appending ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!target.old.Valid()) {
    if (appending) Refuse(rules, "it cannot be opened (" + ErrnoText(errno) + ")");
    return target;
  }
  const bool thisFile = rules.expect == Expect::kThisFile;
  struct stat opened {};
  if (::fstat(target.old.Get(), &opened) != 0 || !SameFile(opened, info))
    Changed(rules, thisFile ? kChangedSinceOpened : kReplacedMeanwhile);
  if (!LockInTurn(target.old.Get(), rules))
    Refuse(rules, "another program is writing the file at this moment");
  // While this writer waited, another may have written the file or put one in its place.
  ResolvedPath now;
  if (const int error = ResolvePath(path, now, rules.expect != Expect::kNewName))
    Unresolved(rules, error, now);
  if (!now.exists || !SameFile(now.info, opened))
    Changed(rules, thisFile ? kChangedSinceOpened : kReplacedMeanwhile);
  if (thisFile && IdentityOfOpen(target.old.Get(), rules) != rules.identity)
    Changed(rules, kChangedSinceOpened);
  return target;
}

// The path resolved again must lead to the folder and name of `target`, and there to the same
// file (open as `old`, when it is) or still to nothing; of kThisFile, in the state `identity`.
// `during` says what was under way, for the messages.
void CheckStill(const std::string& path, const WriteRules& rules, const ResolvedPath& target,
                int old, const TableFileIdentity& identity, const std::string& during) {
  ResolvedPath now;
  if (const int error = ResolvePath(path, now, rules.expect != Expect::kNewName))
    Unresolved(rules, error, now);
  if (!SameFolder(now.folder.Get(), target.folder.Get()) || now.name != target.name)
    Changed(rules, "now leads to another place (a link or a folder on the way was changed while " +
                       during + ")");
  if (!target.exists) {
    if (!now.exists) return;
    if (rules.expect == Expect::kNewName) Refuse(rules, "a file of that name exists already");
    Changed(rules, kChangedSinceOpened);
  }
  const bool same = now.exists && SameFile(now.info, target.info);
  if (rules.expect == Expect::kThisFile) {
    if (!now.exists) Changed(rules, "is no longer there");
    const TableFileIdentity state = old >= 0 ? IdentityOfOpen(old, rules) : IdentityOf(now.info);
    if (!same || state != identity) Changed(rules, kChangedSinceOpened);
  } else if (!same) {
    Changed(rules, "was replaced by another file while " + during);
  }
}

}  // namespace

void SafeWrite::Fail(const std::string& cause) const { Refuse(rules_, cause); }

void SafeWrite::Check(const std::string& path, const WriteRules& rules) { Examine(path, rules); }

SafeWrite::SafeWrite(const std::string& path, WriteRules rules)
    : path_(path), rules_(std::move(rules)) {
  Target target = Examine(path_, rules_);
  target_ = std::move(target.at);
  old_ = std::move(target.old);
  if (target_.exists && !S_ISREG(target_.info.st_mode))
    OpenToWriteInto();
  else
    MakeTemporary();
}

SafeWrite::~SafeWrite() {
  if (!placed_ && !temporaryName_.empty())
    ::unlinkat(target_.folder.Get(), temporaryName_.c_str(), 0);
}

void SafeWrite::OpenToWriteInto() {
  const bool pipe = S_ISFIFO(target_.info.st_mode);
  const bool wait = rules_.special == WriteRules::Special::kWriteInto;
  // A pipe waits here for its reader unless the rules ask not to.
  fd_ = UniqueFd(::openat(target_.folder.Get(), target_.name.c_str(),
                          O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC | (wait ? 0 : O_NONBLOCK)));
  if (!fd_.Valid()) {
    if (pipe && errno == ENXIO) Fail("it is a pipe that no program reads from");
    Fail("it cannot be written to (" + ErrnoText(errno) + ")");
  }
  if (!wait) ::fcntl(fd_.Get(), F_SETFL, ::fcntl(fd_.Get(), F_GETFL) & ~O_NONBLOCK);
  struct stat opened {};
  if (::fstat(fd_.Get(), &opened) != 0 || !SameFile(opened, target_.info))
    Changed(rules_, kReplacedMeanwhile);
}

void SafeWrite::MakeTemporary() {
  const int folder = target_.folder.Get();
  RemoveStaleTemporaryFiles(folder);
  int prepareError = 0;
  TemporaryFile made;
  const int error = MakeTemporaryFile(
      folder, target_.name, [&](int fd) { return prepareError = Prepare(fd); }, made);
  if (error == 0) {
    fd_ = std::move(made.fd);
    temporaryName_ = std::move(made.name);
    return;
  }
  if (error == prepareError)
    Fail((target_.exists ? "the old file's permissions cannot be given to the new one ("
                         : "the permissions cannot be given to the new file (") +
         ErrnoText(error) + ")");
  const std::string where = "the folder '" + FolderOf(target_.display) + "'";
  if (error == ENOENT || error == ENOTDIR) Fail(where + " does not exist");
  if (error == EACCES || error == EPERM || error == EROFS)
    Fail(where + " cannot be written to (" + ErrnoText(error) + ")");
  Fail(WriteErrorText(error));
}

int SafeWrite::Prepare(int fd) const {
  const struct stat& old = target_.info;
  if (target_.exists) return GiveOwnerAndMode(fd, old.st_uid, old.st_gid, old.st_mode);
  if (rules_.like)
    return GiveOwnerAndMode(fd, rules_.like->owner, rules_.like->group, rules_.like->mode);
  return ::fchmod(fd, NewFileMode()) == 0 ? 0 : errno;
}

void SafeWrite::Commit() {
  if (WritesInto()) return;
  if (const int error = SyncMeanwhile(fd_.Get(), false, rules_.whileWaiting))
    Fail(WriteErrorText(error));
  // Closed to hear of a late write error, the lock kept through a second descriptor.
  UniqueFd lock(::fcntl(fd_.Get(), F_DUPFD_CLOEXEC, 0));
  if (lock.Valid() && !fd_.Close()) Fail(WriteErrorText(errno));
  // The write took a while; the path may lead elsewhere by now.
  CheckStillTheTarget();
  if (const auto& beforeReplace = Seam().beforeReplace) beforeReplace();
  PutInPlace();
  // Makes the rename itself durable. The new file is in place by now, so a failure here is not
  // reported as a failed write.
  SyncFolder(target_.folder.Get());
  CloseInBackground(std::move(old_));
}

void SafeWrite::CheckStillTheTarget() const {
  CheckStill(path_, rules_, target_, old_.Get(), rules_.identity, "the new one was written");
}

void SafeWrite::PutInPlace() {
  const int folder = target_.folder.Get();
  const char* temporary = temporaryName_.c_str();
  const char* name = target_.name.c_str();
  if (!target_.exists) {
    // A link never replaces: a file that took the name after the last check is kept.
    if (::linkat(folder, temporary, folder, name, 0) != 0) {
      const int error = errno;
      if (error != EEXIST) Fail(ErrnoText(error));
      if (rules_.expect == Expect::kNewName) Fail("a file of that name exists already");
      Changed(rules_, kChangedSinceOpened);
    }
    ::unlinkat(folder, temporary, 0);
    placed_ = true;
    return;
  }
  const bool thisFile = rules_.expect == Expect::kThisFile;
  if (!Seam().withoutExchange) {
    if (::renameat2(folder, temporary, folder, name, RENAME_EXCHANGE) == 0) {
      // What came out must be the file that was checked: another may have been renamed into its
      // place after the last check.
      struct stat out {};
      if (::fstatat(folder, temporary, &out, AT_SYMLINK_NOFOLLOW) == 0 &&
          SameFile(out, target_.info)) {
        ::unlinkat(folder, temporary, 0);
        placed_ = true;
        return;
      }
      if (::renameat2(folder, temporary, folder, name, RENAME_EXCHANGE) == 0)
        Changed(rules_, thisFile ? kChangedSinceOpened : kReplacedMeanwhile);
      placed_ = true;  // the other file is under the temporary name now, and stays
      Fail("another file was put in its place while the new one was written, and is now '" +
           FolderOf(target_.display) + "/" + temporaryName_ + "'");
    }
    const int error = errno;
    if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP) Fail(ErrnoText(error));
  }
  // No exchange on this file system: renamed over the file after the last check.
  if (::renameat(folder, temporary, folder, name) != 0) Fail(ErrnoText(errno));
  placed_ = true;
}

SafeAppend::SafeAppend(const std::string& path, WriteRules rules)
    : path_(path), rules_(std::move(rules)) {
  Target target = Examine(path_, rules_, true);
  target_ = std::move(target.at);
  file_ = std::move(target.old);
}

void SafeAppend::Fail(const std::string& cause) const { Refuse(rules_, cause); }

void SafeAppend::Check() const {
  CheckStill(path_, rules_, target_, file_.Get(), Identity(), "the changes were written into it");
}

TableFileIdentity SafeAppend::Identity() const { return IdentityOfOpen(file_.Get(), rules_); }

}  // namespace tablefile

void SaveWholeFile(const std::string& path, std::string_view bytes, const std::string& what) {
  tablefile::WriteRules rules;
  rules.refusal = what;
  rules.special = tablefile::WriteRules::Special::kWriteIntoIfRead;
  tablefile::SafeWrite output(path, std::move(rules));
  if (const int error = tablefile::WriteAll(output.Fd(), bytes.data(), bytes.size()))
    output.Fail(tablefile::WriteErrorText(error));
  output.Commit();
}
