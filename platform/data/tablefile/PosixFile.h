#pragma once
// Thin wrappers over the POSIX file calls that writing a file whole needs (SafeWrite.h puts them
// together): an owning descriptor, whole-buffer reads and writes that retry interrupted and
// partial calls, a path resolved by hand, private temporary files and the sweep of those that
// killed writers left. Functions that can fail return 0 or the errno of the failure.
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
// The cause of a failed write as the messages give it: a full disk and a file-size limit said
// in words, anything else as the system says it.
std::string WriteErrorText(int error);

// Reads exactly `length` bytes at `offset`. Returns 0, or the errno of the failure (EIO when
// the file ended early).
int ReadAt(int fd, std::uint64_t offset, void* dest, std::size_t length);
// Writes all of `length` bytes at `offset`, leaving the file position alone. Returns 0 or the
// errno of the failure.
int WriteAllAt(int fd, std::uint64_t offset, const void* data, std::size_t length);

// Writes all of `length` bytes at the file position, as a pipe or a device takes them. Returns 0
// or the errno of the failure.
int WriteAll(int fd, const void* data, std::size_t length);

// Asks the kernel to back a large fresh buffer with huge pages, so that filling it takes a few
// hundred page faults instead of tens of thousands. Only a hint.
void AdviseHugePages(void* data, std::size_t length);
// Gives the pages of a fresh buffer their memory at once, in one call, before a decoder writes
// it: cheaper than a fault a page as the decoder reaches each. Only a hint.
void PrefaultForWriting(void* data, std::size_t length);

// What a test may put in the place of the file system's own behaviour, so that the races and the
// missing features of real file systems happen at a moment it knows. Members left empty keep the
// real behaviour; a default-constructed seam restores it all.
struct FileSystemSeam {
  std::function<int(int fd)> sync;  // in place of fsync, to see when it is called or fail it
  // Before each write at an offset (WriteAllAt): an errno to fail it with (a full disk), or 0.
  std::function<int(std::uint64_t offset, std::size_t length)> beforeWrite;
  std::function<void()> beforeReplace;  // after the last check, just before the file goes in place
  bool withoutUnnamedFiles = false;     // as a file system without O_TMPFILE
  bool withoutExchange = false;         // as one without renameat2's RENAME_EXCHANGE
};
void SetFileSystemSeam(FileSystemSeam seam);
const FileSystemSeam& Seam();

// Flushes a file's data to the disk (fsync, or the seam's function).
int SyncFile(int fd);
// Flushes a file's data and what reading it back needs (its size), not its times: fdatasync, or
// the seam's function.
int SyncData(int fd);
// SyncFile, or SyncData when `dataOnly`, on a thread of its own while the calling thread calls
// `meanwhile` every 50 ms, so that a window waiting on a sync of gigabytes stays painted; on the
// calling thread alone when `meanwhile` is empty or no thread can be started.
int SyncMeanwhile(int fd, bool dataOnly, const std::function<void()>& meanwhile);

// The folder part of `path`: "." without a slash, "/" for a file in the root.
std::string FolderOf(const std::string& path);

// A path resolved by hand, one part at a time, every symbolic link in it followed as the kernel
// would follow it, except a link that lies in a sticky folder anyone may write to (/tmp, say)
// and belongs neither to the folder's owner nor to this user: another user may have put it
// there to make a write land on a file it names. That is the rule of the kernel's
// fs.protected_symlinks, applied whatever the setting is.
struct ResolvedPath {
  UniqueFd folder;      // the folder that holds the file (or would), open as a path only
  std::string name;     // the file's name in it
  std::string display;  // the real file's path, for messages: links of the last part followed
  bool exists = false;  // something is there; `info` tells what (lstat, so never a link unless
  struct stat info {};  // the last link was not to be followed)
};
// ResolvePath's error for a link that is not followed; `display` then names the link.
constexpr int kUntrustedLink = -1;
// 0, an errno (ENOENT or ENOTDIR when a folder on the way is missing; ELOOP after 40 links), or
// kUntrustedLink. With `followLast` false a link in the last part is left as it is.
int ResolvePath(const std::string& path, ResolvedPath& resolved, bool followLast = true);

// A name for a temporary file beside the file `target` names: ".<name>.tmp-<pid>-<clock>-<count>".
// The dot keeps it out of listings.
std::string TemporaryName(const std::string& target);
// Makes a file in `folder` that nobody else can open, and holds it locked (flock) before it has
// a name: unnamed (O_TMPFILE) with mode 0600, then `prepare` runs on it to give it its owner,
// group and final mode, and only then is it linked in under a name of TemporaryName's. Where the
// file system has no unnamed files it is made under such a name with mode 0600 and `prepare`
// follows the lock. Either way nothing has been written to it yet. An error `prepare` returns is
// returned; on failure nothing is left in the folder.
struct TemporaryFile {
  UniqueFd fd;       // open for reading and writing; holds the lock
  std::string name;  // its name in the folder
};
int MakeTemporaryFile(int folder, const std::string& target,
                      const std::function<int(int fd)>& prepare, TemporaryFile& made);
// Removes the temporary files in `folder` that no writer holds any more (writers killed before
// they could clean up): a file is removed only when its lock can be taken, whatever process or
// PID namespace its writer runs in. Every other name is left alone; failures are ignored, since a
// leftover is only untidy.
void RemoveStaleTemporaryFiles(int folder);

// Gives the file open as `fd` the permission bits `mode` and, as far as this user may set them,
// the owner and group (the group alone when the owner cannot be given away).
int GiveOwnerAndMode(int fd, uid_t owner, gid_t group, mode_t mode);
// The permission bits a file made by this process gets: 0666 less the umask.
mode_t NewFileMode();
// Whether this user may write the file `name` in `folder`, by its permissions. A file with no
// write permission for anyone is read-only for root as well, who could write it regardless.
bool MayWrite(int folder, const std::string& name, const struct stat& info);
// Syncs the folder, so that a rename in it is durable.
void SyncFolder(int folder);

}  // namespace tablefile
