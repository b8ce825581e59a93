#include "Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "Exception.h"
#include "tablefile/PosixFile.h"

namespace {

using tablefile::ErrnoText;

std::string WriteErrorText(int error) {
  if (error == ENOSPC || error == EDQUOT) return "the disk is full (" + ErrnoText(error) + ")";
  if (error == EFBIG) return "the file would be too large (" + ErrnoText(error) + ")";
  return ErrnoText(error);
}

}  // namespace

std::ifstream OpenInputFile(const std::string& path, const std::string& what) {
  const auto refuse = [&](const std::string& cause) { throw Exception(what + ": " + cause); };
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) refuse("the file does not exist");
    refuse("the file cannot be read (" + ErrnoText(error) + ")");
  }
  if (S_ISDIR(info.st_mode)) refuse("it is a folder, not a file");
  if (!S_ISREG(info.st_mode)) refuse("it is not a regular file");
  std::ifstream file(path, std::ios::binary);
  if (!file) refuse("the file cannot be read (" + ErrnoText(errno) + ")");
  return file;
}

bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat first {
  }, second{};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

OutputFile::OutputFile(std::string path, std::string what)
    : path_(std::move(path)), what_(std::move(what)) {
  if (path_ == "-") {
    fd_ = STDOUT_FILENO;
    return;
  }
  if (const int error = tablefile::ResolveLinks(path_, target_)) Fail(ErrnoText(error));
  struct stat old {};
  const bool exists = ::stat(target_.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) Fail("it is a folder, not a file");
  if (exists && !S_ISREG(old.st_mode)) {
    // A pipe waits here for its reader, as the shell's redirection would.
    fd_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) Fail("it cannot be written to (" + ErrnoText(errno) + ")");
    return;
  }
  const std::string folder = tablefile::FolderOf(target_);
  tablefile::RemoveStaleTemporaryFiles(folder);
  for (int attempt = 0; fd_ < 0; ++attempt) {
    tempPath_ = tablefile::TemporaryName(folder, target_);
    fd_ = ::open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) break;
    const int error = errno;
    if (error == EEXIST && attempt < 100) continue;
    tempPath_.clear();
    if (error == ENOENT || error == ENOTDIR) Fail("the folder '" + folder + "' does not exist");
    Fail("the folder '" + folder + "' cannot be written to (" + WriteErrorText(error) + ")");
  }
  if (exists) (void)tablefile::KeepOwnerAndMode(fd_, old);
}

OutputFile::~OutputFile() {
  if (fd_ >= 0 && fd_ != STDOUT_FILENO) ::close(fd_);
  if (!tempPath_.empty() && !committed_) ::unlink(tempPath_.c_str());
}

void OutputFile::Fail(const std::string& cause) const { throw Exception(what_ + ": " + cause); }

void OutputFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) Fail(WriteErrorText(written < 0 ? errno : ENOSPC));
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void OutputFile::Commit() {
  if (tempPath_.empty()) return;
  if (const int error = tablefile::SyncFile(fd_)) Fail(WriteErrorText(error));
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0) Fail(WriteErrorText(errno));
  if (::rename(tempPath_.c_str(), target_.c_str()) != 0) Fail(ErrnoText(errno));
  committed_ = true;
  tablefile::SyncFolder(tablefile::FolderOf(target_));
}
