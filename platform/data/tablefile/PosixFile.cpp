#include "tablefile/PosixFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace tablefile {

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
  return closed || errno == EINTR;
}

std::string ErrnoText(int error) { return std::strerror(error); }

// Single calls are kept below 1 GiB: Linux transfers at most about 2 GiB per call anyway.
constexpr std::size_t kMaxCall = std::size_t{1} << 30;

int ReadAt(int fd, std::uint64_t offset, void* dest, std::size_t length) {
  auto* out = static_cast<char*>(dest);
  while (length > 0) {
    const ssize_t got = ::pread(fd, out, std::min(length, kMaxCall), static_cast<off_t>(offset));
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) return EIO;
    out += got;
    offset += static_cast<std::uint64_t>(got);
    length -= static_cast<std::size_t>(got);
  }
  return 0;
}

int WriteAllAt(int fd, std::uint64_t offset, const void* data, std::size_t length) {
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

void AdviseHugePages(void* data, std::size_t length) {
#ifdef MADV_HUGEPAGE
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  if (length < 2 * kHugePage) return;
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + length) / page * page;
  ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
  (void)data;
  (void)length;
#endif
}

namespace {

std::function<int(int)>& SyncFunction() {
  static std::function<int(int)> sync;
  return sync;
}

constexpr std::string_view kTemporaryMark = ".tmp-";

// The writer's process id in a temporary file's name, or 0 when the name is not one of ours:
// ".<name>.tmp-<pid>-<hex>-<decimal>", nothing before or after.
pid_t WriterOf(std::string_view name) {
  const auto mark = name.rfind(kTemporaryMark);
  if (name.size() < 2 || name[0] != '.' || mark == std::string_view::npos || mark < 2) return 0;
  std::string_view rest = name.substr(mark + kTemporaryMark.size());
  const auto take = [&rest](int base, auto& value) {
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
  pid_t pid = 0;
  unsigned long long clock = 0, count = 0;
  if (!take(10, pid) || !dash() || !take(16, clock) || !dash() || !take(10, count)) return 0;
  return rest.empty() && pid > 0 ? pid : 0;
}

bool Runs(pid_t pid) {
  // EPERM: the process runs, under another user.
  return pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH;
}

}  // namespace

int SyncFile(int fd) {
  if (const auto& sync = SyncFunction()) return sync(fd);
  return ::fsync(fd) == 0 ? 0 : errno;
}

void SetSyncFunction(std::function<int(int fd)> sync) { SyncFunction() = std::move(sync); }

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

int ResolveLinks(const std::string& path, std::string& resolved) {
  resolved = path;
  for (int links = 0;; ++links) {
    struct stat info {};
    if (::lstat(resolved.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return 0;
    if (links == 40) return ELOOP;
    std::vector<char> target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
    const ssize_t length = ::readlink(resolved.c_str(), target.data(), target.size());
    if (length < 0) return errno;
    if (static_cast<std::size_t>(length) == target.size()) return ENAMETOOLONG;  // grew meanwhile
    const std::string link(target.data(), static_cast<std::size_t>(length));
    resolved = link.starts_with('/') ? link : FolderOf(resolved) + "/" + link;
  }
}

std::string TemporaryName(const std::string& folder, const std::string& target) {
  static std::atomic<unsigned> counter{0};
  const auto slash = target.find_last_of('/');
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, "%.*s%ld-%llx-%u", static_cast<int>(kTemporaryMark.size()),
                kTemporaryMark.data(), static_cast<long>(::getpid()),
                static_cast<unsigned long long>(ticks), counter++);
  return folder + "/." + base + suffix;
}

void RemoveStaleTemporaryFiles(const std::string& folder) {
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) return;
  const int folderFd = ::dirfd(listing);
  while (const dirent* entry = ::readdir(listing)) {
    const pid_t writer = WriterOf(entry->d_name);
    if (writer == 0 || Runs(writer)) continue;
    struct stat info {};
    if (::fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode))
      (void)::unlinkat(folderFd, entry->d_name, 0);
  }
  ::closedir(listing);
}

int KeepOwnerAndMode(int fd, const struct stat& like) {
  // Only root may give a file away; a member of the old file's group may still give it that group.
  if (::fchown(fd, like.st_uid, like.st_gid) != 0)
    (void)::fchown(fd, static_cast<uid_t>(-1), like.st_gid);
  // After the change of owner, which clears the set-id bits.
  return ::fchmod(fd, like.st_mode & 07777) == 0 ? 0 : errno;
}

bool MayWrite(const std::string& path, const struct stat& info) {
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 || errno != EACCES;
}

void SyncFolder(const std::string& folder) {
  UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Valid()) (void)SyncFile(dir.Get());
}

}  // namespace tablefile
