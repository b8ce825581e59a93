/*
 * Turns path lookup, reading, writing and syncing into Linux system calls and mostly reports
 * failure as an errno value. ResolvePath walks a path to an open folder plus a name, and the later
 * steps take that pair through the *at calls, so renaming a folder on the way does not redirect
 * them. MakeTemporaryFile and RemoveStaleTemporaryFiles share a protocol: a writer holds a flock
 * on its file, and the sweep deletes a name of TemporaryName's pattern once it can take that lock.
 * One process-wide seam can stand in for syncs and for unnamed files, and can fail writes at an
 * offset.
 */
#include "tablefile/PosixFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <future>
#include <string_view>
#include <system_error>
#include <vector>

namespace tablefile {

// The self-assignment test matters because Close would otherwise drop the descriptor about to be
// taken over. An error from closing the old descriptor is lost here; call Close first where it
// counts.
UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.Release();
  }
  return *this;
}

UniqueFd::~UniqueFd() { Close(); }

int UniqueFd::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

bool UniqueFd::Close() {
  if (fd_ < 0) return true;
  // Linux frees the descriptor even when close fails, so it is never retried.
  const bool closed = ::close(Release()) == 0;
  // Release has already set fd_ to -1, so a second Close or the destructor does nothing. EINTR
  // counts as closed, since the descriptor is gone by then.
  return closed || errno == EINTR;
}

std::string ErrnoText(int error) { return std::strerror(error); }

std::string WriteErrorText(int error) {
  if (error == ENOSPC || error == EDQUOT) return "the disk is full (" + ErrnoText(error) + ")";
  if (error == EFBIG) return "the file would be too large (" + ErrnoText(error) + ")";
  return ErrnoText(error);
}

// Single calls are kept below 1 GiB: Linux transfers at most about 2 GiB per call anyway.
constexpr std::size_t kMaxCall = std::size_t{1} << 30;

// Uses pread, so the file position stays put. A short read advances pointer and offset and asks
// for the rest: 1.5 GiB takes at least two calls, the first for 1 GiB at most.
int ReadAt(int fd, std::uint64_t offset, void* dest, std::size_t length) {
  auto* out = static_cast<char*>(dest);
  while (length > 0) {
    const ssize_t got = ::pread(fd, out, std::min(length, kMaxCall), static_cast<off_t>(offset));
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // Zero bytes means end of file while bytes are still owed; without this return the loop would
    // never end.
    if (got == 0) return EIO;
    out += got;
    offset += static_cast<std::uint64_t>(got);
    length -= static_cast<std::size_t>(got);
  }
  return 0;
}

int WriteAllAt(int fd, std::uint64_t offset, const void* data, std::size_t length) {
  // The hook runs once per call with the whole range, before the first pwrite, so an injected
  // failure leaves the file untouched.
  if (const auto& beforeWrite = Seam().beforeWrite)
    if (const int error = beforeWrite(offset, length)) return error;
  const auto* in = static_cast<const char*>(data);
  while (length > 0) {
    const ssize_t put = ::pwrite(fd, in, std::min(length, kMaxCall), static_cast<off_t>(offset));
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    in += put;
    offset += static_cast<std::uint64_t>(put);
    length -= static_cast<std::size_t>(put);
  }
  return 0;
}

int WriteAll(int fd, const void* data, std::size_t length) {
  const auto* in = static_cast<const char*>(data);
  while (length > 0) {
    const ssize_t put = ::write(fd, in, std::min(length, kMaxCall));
    if (put < 0 && errno == EINTR) continue;
    // A write that takes nothing and sets no error would repeat forever, so it is reported as a
    // full disk.
    if (put <= 0) return put < 0 ? errno : ENOSPC;
    in += put;
    length -= static_cast<std::size_t>(put);
  }
  return 0;
}

void AdviseHugePages(void* data, std::size_t length) {
#ifdef MADV_HUGEPAGE
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  // Any range of 4 MiB contains at least one whole 2 MiB block aligned to 2 MiB, wherever the
  // buffer starts; a shorter one may contain none.
  if (length < 2 * kHugePage) return;
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  // Rounds the start up and the end down, so the advice covers whole pages inside the buffer and
  // leaves neighbours sharing its edge pages alone. With 4096-byte pages, a buffer at 0x1010 is
  // advised from 0x2000.
  const auto start = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + length) / page * page;
  ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
  (void)data;
  (void)length;
#endif
}

void PrefaultForWriting(void* data, std::size_t length) {
#ifdef MADV_POPULATE_WRITE
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  // madvise wants a page-aligned start, so this rounds down. Populating does not change what a
  // page holds, so including the neighbours' bytes on the first page does no harm.
  const auto start = reinterpret_cast<std::uintptr_t>(data) / page * page;
  const auto end = reinterpret_cast<std::uintptr_t>(data) + length;
  if (length != 0) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#else
  (void)data;
  (void)length;
#endif
}

namespace {

FileSystemSeam& SeamInForce() {
  static FileSystemSeam seam;
  return seam;
}

constexpr std::string_view kTemporaryMark = ".tmp-";

// Whether a name is one TemporaryName makes: ".<name>.tmp-<pid>-<hex>-<decimal>", nothing before
// or after.
bool IsTemporaryName(std::string_view name) {
  // Searches from the right because the target's own name may contain the mark as well. A mark
  // below index 2 would leave no name between the leading dot and the mark.
  const auto mark = name.rfind(kTemporaryMark);
  if (name.size() < 2 || name[0] != '.' || mark == std::string_view::npos || mark < 2) return false;
  std::string_view rest = name.substr(mark + kTemporaryMark.size());
  const auto take = [&rest](int base) {
    unsigned long long value = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value, base);
    if (error != std::errc() || end == rest.data()) return false;
    rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
    return true;
  };
  const auto dash = [&rest] {
    if (rest.empty() || rest[0] != '-') return false;
    rest.remove_prefix(1);
    return true;
  };
  // Reads pid, clock and count in the bases TemporaryName prints them in. ".t.db.tmp-42-1f-0"
  // passes; with ".bak" added, `rest` is not empty and the name is refused, which keeps the sweep
  // away from it.
  return take(10) && dash() && take(16) && dash() && take(10) && rest.empty();
}

// Whether `name` in `folder` is still the file open as `fd`.
bool StillNamed(int folder, const std::string& name, int fd) {
  // Device and inode together identify a file. The name is looked up without following links, so a
  // link put there does not pass for the file it points to.
  struct stat named {
  }, open{};
  return ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::fstat(fd, &open) == 0 && named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// Appends the parts in reverse, so the next one to walk is at the back. With "y" still to walk, a
// link to "p/q" makes the stack y, q, p, and p is taken first. Empty parts and "." are dropped;
// ".." stays for the kernel to resolve against the open folder.
void PushParts(std::string_view path, std::vector<std::string>& parts) {
  std::vector<std::string> these;
  for (std::size_t at = 0; at <= path.size();) {
    const std::size_t slash = std::min(path.find('/', at), path.size());
    const std::string_view part = path.substr(at, slash - at);
    if (!part.empty() && part != ".") these.emplace_back(part);
    at = slash + 1;
  }
  parts.insert(parts.end(), these.rbegin(), these.rend());
}

std::string Joined(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// fs.protected_symlinks: in a sticky folder that anyone may write to, only links of the folder's
// owner or of this user are followed.
bool MayFollow(int folder, const struct stat& link) {
  struct stat info {};
  if (::fstat(folder, &info) != 0) return false;
  const bool shared = (info.st_mode & S_ISVTX) && (info.st_mode & S_IWOTH);
  return !shared || link.st_uid == info.st_uid || link.st_uid == ::geteuid();
}

int ReadLinkAt(int folder, const std::string& name, const struct stat& info, std::string& target) {
  // The extra byte reveals truncation: a target that fills the whole buffer may have been cut off.
  // Some file systems, /proc among them, report size 0 for links, hence the fallback of 4096
  // bytes.
  std::vector<char> buffer(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4095) + 1);
  const ssize_t length = ::readlinkat(folder, name.c_str(), buffer.data(), buffer.size());
  if (length < 0) return errno;
  if (static_cast<std::size_t>(length) == buffer.size()) return ENAMETOOLONG;  // grew meanwhile
  target.assign(buffer.data(), static_cast<std::size_t>(length));
  return target.empty() ? ENOENT : 0;
}

UniqueFd OpenRoot() { return UniqueFd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)); }

// TemporaryName's file linked in from its unnamed state; kCannotLink when this system gives no
// way to (no /proc, no privilege for AT_EMPTY_PATH).
constexpr int kCannotLink = -1;
int LinkUnnamed(int fd, int folder, const std::string& name) {
  if (::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
  // A taken name is returned at once so that the caller can try another; other errors go on to the
  // /proc route.
  if (errno == EEXIST) return EEXIST;
  // Without CAP_DAC_READ_SEARCH the file is linked through its entry in /proc.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  // AT_SYMLINK_FOLLOW makes the link lead to the open file instead of to the entry in /proc, which
  // is itself a symbolic link.
  if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  const int error = errno;
  // ENOENT may mean a missing /proc or a missing folder. Only the first is a reason for the caller
  // to fall back to a named file. The error was saved above because access may overwrite errno.
  if (error == ENOENT && ::access("/proc/self/fd", F_OK) != 0) return kCannotLink;
  return error;
}

}  // namespace

void SetFileSystemSeam(FileSystemSeam seam) { SeamInForce() = std::move(seam); }

const FileSystemSeam& Seam() { return SeamInForce(); }

int SyncFile(int fd) {
  // The same hook serves SyncData, and SyncFolder comes through here, so a test sees folder syncs
  // too.
  if (const auto& sync = Seam().sync) return sync(fd);
  return ::fsync(fd) == 0 ? 0 : errno;
}

int SyncData(int fd) {
  if (const auto& sync = Seam().sync) return sync(fd);
  return ::fdatasync(fd) == 0 ? 0 : errno;
}

// A sync that ends within the first 50 ms never calls `meanwhile`. Should `meanwhile` throw, the
// future's destructor waits for the sync to end, so the caller cannot close `fd` under it.
int SyncMeanwhile(int fd, bool dataOnly, const std::function<void()>& meanwhile) {
  const auto sync = [fd, dataOnly] { return dataOnly ? SyncData(fd) : SyncFile(fd); };
  if (!meanwhile) return sync();
  std::future<int> synced;
  try {
    synced = std::async(std::launch::async, sync);
  } catch (const std::system_error&) {
    return sync();
  }
  while (synced.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) meanwhile();
  return synced.get();
}

// "a/b" gives "a", "/b" gives "/" and "b" gives ".".
std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// `folder` is the open folder reached so far and `parts` the stack of what remains. Each turn
// takes one part: a link to follow is replaced by its target's parts, a folder is entered, and the
// last part ends the walk as `name`. On failure `folder` and `name` stay unset, but `display` is
// usable for messages.
int ResolvePath(const std::string& path, ResolvedPath& resolved, bool followLast) {
  resolved = ResolvedPath{};
  resolved.display = path;
  if (path.empty()) return ENOENT;
  const bool absolute = path[0] == '/';
  UniqueFd folder = absolute ? OpenRoot() : UniqueFd(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder.Valid()) return errno;
  std::string walked = absolute ? "/" : "";  // the folder reached, as text, for messages
  std::vector<std::string> parts;            // still to walk, the next one last
  PushParts(path, parts);
  std::string name = ".";
  int links = 0;
  while (!parts.empty()) {
    std::string part = std::move(parts.back());
    parts.pop_back();
    const bool last = parts.empty();
    struct stat info {};
    if (::fstatat(folder.Get(), part.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      // A missing last part is no error: the walk ends with `exists` false and the name a new file
      // would take. A missing folder on the way is one.
      if (!last || errno != ENOENT) return errno;
      name = std::move(part);
      break;
    }
    if (S_ISLNK(info.st_mode) && (!last || followLast)) {
      // Counts links over the whole path, targets included, so a cycle ends with ELOOP at the 41st
      // link.
      if (++links > 40) return ELOOP;
      if (!MayFollow(folder.Get(), info)) {
        resolved.display = Joined(walked, part);
        return kUntrustedLink;
      }
      std::string target;
      if (const int error = ReadLinkAt(folder.Get(), part, info, target)) return error;
      if (last)
        resolved.display = target[0] == '/' ? target : FolderOf(resolved.display) + "/" + target;
      // A relative target goes on from `folder`, which is still the folder holding the link; an
      // absolute one starts again at the root.
      if (target[0] == '/') {
        folder = OpenRoot();
        if (!folder.Valid()) return errno;
        walked.assign(1, '/');
      }
      PushParts(target, parts);
      if (parts.empty()) parts.emplace_back(".");  // a link to "/"
      continue;
    }
    if (last) {
      name = std::move(part);
      resolved.exists = true;
      resolved.info = info;
      break;
    }
    if (!S_ISDIR(info.st_mode)) return ENOTDIR;
    // O_NOFOLLOW closes the gap after the fstatat above: a folder swapped for a link in between
    // makes the open fail instead of leading past MayFollow.
    UniqueFd next(
        ::openat(folder.Get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.Valid()) return errno;
    folder = std::move(next);
    walked = Joined(walked, part);
  }
  // A path without parts, such as "/" or ".", never enters the loop, so its folder is examined
  // here.
  if (name == "." && ::fstat(folder.Get(), &resolved.info) == 0) resolved.exists = true;
  resolved.folder = std::move(folder);
  resolved.name = std::move(name);
  return 0;
}

// The clock and pid set processes apart, and the atomic counter sets threads of one process apart.
// For target "/data/t.db", pid 42, clock 0x1f and count 0 the result is ".t.db.tmp-42-1f-0".
// IsTemporaryName must accept whatever this prints, so change both together.
std::string TemporaryName(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  const auto slash = target.find_last_of('/');
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  // At most 5 characters of mark, 20 of pid, 16 of clock, 10 of count, two dashes and the
  // terminator: 54 bytes.
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, "%.*s%ld-%llx-%u", static_cast<int>(kTemporaryMark.size()),
                kTemporaryMark.data(), static_cast<long>(::getpid()),
                static_cast<unsigned long long>(ticks), counter++);
  return "." + base + suffix;
}

int MakeTemporaryFile(int folder, const std::string& target,
                      const std::function<int(int fd)>& prepare, TemporaryFile& made) {
  made = TemporaryFile{};
  if (!Seam().withoutUnnamedFiles) {
    // Opens "." because `folder` may be an O_PATH descriptor. Until it is linked the file has no
    // name, so an early return just closes it and it vanishes.
    UniqueFd fd(::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (fd.Valid()) {
      if (::flock(fd.Get(), LOCK_EX) != 0) return errno;
      if (const int error = prepare(fd.Get())) return error;
      for (int attempt = 0;; ++attempt) {
        std::string name = TemporaryName(target);
        const int error = LinkUnnamed(fd.Get(), folder, name);
        if (error == 0) {
          made.fd = std::move(fd);
          made.name = std::move(name);
          return 0;
        }
        // Leaving the block closes the unnamed file, and `prepare` then runs a second time, on the
        // named one, so it must not count on a single call.
        if (error == kCannotLink) break;  // made with a name below
        if (error != EEXIST || attempt == 100) return error;
      }
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      return errno;
    }
  }
  for (int attempt = 0;; ++attempt) {
    std::string name = TemporaryName(target);
    UniqueFd fd(
        ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.Valid()) {
      if (errno == EEXIST && attempt < 100) continue;
      return errno;
    }
    if (::flock(fd.Get(), LOCK_EX) != 0) {
      const int error = errno;
      ::unlinkat(folder, name.c_str(), 0);
      return error;
    }
    // A sweep that came between the making and the lock took the file for a leftover.
    if (!StillNamed(folder, name, fd.Get())) {
      // Nothing to unlink here: the name is gone or belongs to another file. The next turn uses a
      // new name.
      if (attempt < 100) continue;
      return EAGAIN;
    }
    if (const int error = prepare(fd.Get())) {
      ::unlinkat(folder, name.c_str(), 0);
      return error;
    }
    made.fd = std::move(fd);
    made.name = std::move(name);
    return 0;
  }
}

void RemoveStaleTemporaryFiles(int folder) {
  UniqueFd listingFd(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!listingFd.Valid()) return;
  DIR* listing = ::fdopendir(listingFd.Get());
  if (!listing) return;
  // The directory stream owns the descriptor from here and closedir closes it; without the release
  // it would be closed twice.
  listingFd.Release();
  while (const dirent* entry = ::readdir(listing)) {
    if (!IsTemporaryName(entry->d_name)) continue;
    const std::string name = entry->d_name;
    // O_NONBLOCK keeps a pipe that happens to bear such a name from hanging the sweep; the S_ISREG
    // test then skips it.
    UniqueFd file(
        ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (!file.Valid() || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (::flock(file.Get(), LOCK_EX | LOCK_NB) != 0) continue;  // its writer is at work
    // Checked again under the lock, since the name may have passed to another file after the open.
    // The lock goes when `file` closes at the end of the turn.
    if (StillNamed(folder, name, file.Get())) (void)::unlinkat(folder, name.c_str(), 0);
  }
  ::closedir(listing);
}

int GiveOwnerAndMode(int fd, uid_t owner, gid_t group, mode_t mode) {
  // Only root may give a file away; a member of the group may still give it that group.
  if (::fchown(fd, owner, group) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), group);
  // After the change of owner, which clears the set-id bits.
  return ::fchmod(fd, mode & 07777) == 0 ? 0 : errno;
}

mode_t NewFileMode() {
  // Read where the kernel tells it, so that no other thread sees a changed umask meanwhile.
  if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, status))
      found = std::sscanf(line, "Umask: %o", &mask) == 1;
    std::fclose(status);
    // With umask 022 this gives 0644.
    if (found) return 0666 & ~static_cast<mode_t>(mask);
  }
  // Reading the umask this way means setting it, so for a moment the whole process runs with 022;
  // hence it is just the fallback.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return 0666 & ~mask;
}

bool MayWrite(int folder, const std::string& name, const struct stat& info) {
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  // AT_EACCESS asks for the effective user, as an open would. Errors other than EACCES do not
  // count as read-only and are left to surface in the steps that follow.
  return ::faccessat(folder, name.c_str(), W_OK, AT_EACCESS) == 0 || errno != EACCES;
}

void SyncFolder(int folder) {
  // Reopened for reading because fsync refuses an O_PATH descriptor, which is what ResolvePath
  // hands out.
  UniqueFd dir(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Valid()) (void)SyncFile(dir.Get());
}

}  // namespace tablefile
