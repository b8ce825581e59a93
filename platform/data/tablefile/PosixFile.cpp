#include "tablefile/PosixFile.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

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

}  // namespace tablefile
