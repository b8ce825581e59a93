/*
 * Checks and opens input files, and writes output by way of a temporary file in the target's own
 * folder. An OutputFile creates that file on construction, appends to it with each Write, and puts
 * it in place on Commit. An empty tempPath_ marks standard output, for which Commit and the
 * destructor do nothing. Errors are turned into exceptions that carry the system's reason.
 */
#include "Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Exception.h"

namespace {

std::string ErrnoText(int error) { return std::strerror(error); }

std::string WriteErrorText(int error) {
  if (error == ENOSPC || error == EDQUOT) return "the disk is full (" + ErrnoText(error) + ")";
  return ErrnoText(error);
}

std::string FolderOf(const std::string& path) {
  // "out.csv" gives ".", "/out.csv" gives "/", and "a/b.csv" gives "a".
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::ifstream OpenInputFile(const std::string& path, const std::string& what) {
  const auto refuse = [&](const std::string& cause) { throw Exception(what + ": " + cause); };
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    // Saved at once, because later library calls may change errno.
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) refuse("the file does not exist");
    refuse("the file cannot be read (" + ErrnoText(error) + ")");
  }
  if (S_ISDIR(info.st_mode)) refuse("it is a folder, not a file");
  // Settled before the open, since opening a pipe that has no writer would block.
  if (!S_ISREG(info.st_mode)) refuse("it is not a regular file");
  std::ifstream file(path, std::ios::binary);
  if (!file) refuse("the file cannot be read (" + ErrnoText(errno) + ")");
  return file;
}

bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat first {
  }, second{};
  // Device and inode together identify a file. A path that cannot be examined, such as an output
  // not yet made, counts as different.
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

OutputFile::OutputFile(std::string path, std::string what)
    : path_(std::move(path)), what_(std::move(what)) {
  if (path_ == "-") {
    fd_ = STDOUT_FILENO;
    return;
  }
  struct stat old {};
  const bool exists = ::stat(path_.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) Fail("it is a folder, not a file");
  const std::string folder = FolderOf(path_);
  const auto slash = path_.find_last_of('/');
  // A dot name with the process id: never taken for the output, and unique among writers.
  const std::string base = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  for (int attempt = 0; fd_ < 0; ++attempt) {
    tempPath_ =
        folder + "/." + base + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    // O_EXCL makes the open fail on a name already taken instead of writing into another's file;
    // the loop then tries the next number, giving up after attempt 100.
    fd_ = ::open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) break;
    const int error = errno;
    if (error == EEXIST && attempt < 100) continue;
    tempPath_.clear();
    if (error == ENOENT || error == ENOTDIR) Fail("the folder '" + folder + "' does not exist");
    Fail("the folder '" + folder + "' cannot be written to (" + WriteErrorText(error) + ")");
  }
  if (exists) (void)::fchmod(fd_, old.st_mode & 07777);  // keeps the old file's permissions
}

OutputFile::~OutputFile() {
  if (tempPath_.empty() || committed_) return;
  // After a failed rename the descriptor is already closed and fd_ is -1, but the temporary file
  // still has to go.
  if (fd_ >= 0) ::close(fd_);
  ::unlink(tempPath_.c_str());
}

void OutputFile::Fail(const std::string& cause) const { throw Exception(what_ + ": " + cause); }

void OutputFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // A write that takes nothing is reported as a full disk; retrying it could loop forever. A
    // partial write just moves on to the remaining bytes.
    if (written <= 0) Fail(WriteErrorText(written < 0 ? errno : ENOSPC));
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void OutputFile::Commit() {
  if (tempPath_.empty()) return;
  // Synced before the rename, so that a late write error surfaces while the old file is still in
  // place.
  if (::fsync(fd_) != 0) Fail(WriteErrorText(errno));
  const int closed = ::close(fd_);
  // Reset before the result is checked, so that the destructor cannot close the same descriptor
  // number twice.
  fd_ = -1;
  if (closed != 0) Fail(WriteErrorText(errno));
  if (::rename(tempPath_.c_str(), path_.c_str()) != 0) Fail(ErrnoText(errno));
  committed_ = true;
}
