#pragma once
// Thin wrappers over the POSIX file calls the table file needs: an owning descriptor,
// whole-buffer reads and writes that retry interrupted and partial calls, and the steps of
// replacing a file through a temporary one beside it. cdstool writes its CSV files with the same
// steps. Functions that can fail return 0 or the errno of the failure.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>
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

// Flushes a file's data to the disk: fsync, unless a test has put another function in its place
// (to see when it is called, or to make it fail). An empty function restores fsync.
int SyncFile(int fd);
void SetSyncFunction(std::function<int(int fd)> sync);

// The folder part of `path`: "." without a slash, "/" for a file in the root.
std::string FolderOf(const std::string& path);

// The path of the file that `path` names once the symbolic links of its last part are followed,
// so that a file written there replaces the real file, not the link. Relative links are taken
// from the folder holding the link. The file itself need not exist (a dangling link gives its
// target). ELOOP after 40 links.
int ResolveLinks(const std::string& path, std::string& resolved);

// A name for a temporary file beside `target`, in `folder`: ".<name>.tmp-<pid>-<clock>-<count>".
// The dot keeps it out of listings and the process id tells whether its writer still runs.
std::string TemporaryName(const std::string& folder, const std::string& target);
// Removes the temporary files in `folder` whose writers no longer run (killed before they could
// clean up). Files of running processes and every other name are left alone; failures are
// ignored, since a leftover is only untidy.
void RemoveStaleTemporaryFiles(const std::string& folder);

// Gives the file open as `fd` the permission bits of `like` and, as far as this user may set
// them, its owner and group (the group alone when the owner cannot be given away).
int KeepOwnerAndMode(int fd, const struct stat& like);
// Whether this user may write the file, by its permissions. A file with no write permission for
// anyone is read-only for root as well, who could write it regardless.
bool MayWrite(const std::string& path, const struct stat& info);
// Syncs the folder, so that a rename in it is durable.
void SyncFolder(const std::string& folder);

}  // namespace tablefile
