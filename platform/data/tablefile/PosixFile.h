#pragma once
// Thin wrappers over the POSIX file calls the table file needs: an owning descriptor and
// whole-buffer reads and writes that retry interrupted and partial calls.
#include <cstddef>
#include <cstdint>
#include <string>

namespace tablefile {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  ~UniqueFd();

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  int Release();
  // Closes the descriptor; false with errno set when close reports an error.
  bool Close();

 private:
  int fd_ = -1;
};

std::string ErrnoText(int error);

// Reads exactly `length` bytes at `offset`. Returns 0, or the errno of the failure (EIO when
// the file ended early).
int ReadAt(int fd, std::uint64_t offset, void* dest, std::size_t length);
// Writes all of `length` bytes at `offset`, leaving the file position alone. Returns 0 or the
// errno of the failure.
int WriteAllAt(int fd, std::uint64_t offset, const void* data, std::size_t length);

// Asks the kernel to back a large fresh buffer with huge pages, so that filling it takes a few
// hundred page faults instead of tens of thousands. Only a hint.
void AdviseHugePages(void* data, std::size_t length);

}  // namespace tablefile
