/*
 * Opens CSV input and writes CSV output, throwing system failures as exceptions that begin with
 * the caller's words. An OutputFile holding a SafeWrite writes to its descriptor and needs Commit
 * to finish; for "-" it holds none, writes straight to standard output, and Commit does nothing.
 */
#include "Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "Exception.h"
#include "tablefile/PosixFile.h"

using tablefile::ErrnoText;

std::ifstream OpenInputFile(const std::string& path, const std::string& what) {
  const auto refuse = [&](const std::string& cause) { throw Exception(what + ": " + cause); };
  struct stat info {};
  // The kind of file is settled before opening, because opening a pipe that has no writer would
  // block.
  if (::stat(path.c_str(), &info) != 0) {
    // Copied at once, since building the message may change errno.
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
  // Device and inode together identify a file. If either path cannot be examined, the answer is
  // false.
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

OutputFile::OutputFile(const std::string& path, const std::string& what) : what_(what) {
  if (path == "-") return;
  tablefile::WriteRules rules;
  rules.refusal = what;
  rules.special = tablefile::WriteRules::Special::kWriteInto;
  output_ = std::make_unique<tablefile::SafeWrite>(path, std::move(rules));
}

void OutputFile::Fail(const std::string& cause) const { throw Exception(what_ + ": " + cause); }

void OutputFile::Write(std::string_view bytes) {
  const int fd = output_ ? output_->Fd() : STDOUT_FILENO;
  if (const int error = tablefile::WriteAll(fd, bytes.data(), bytes.size()))
    Fail(tablefile::WriteErrorText(error));
}

void OutputFile::Commit() {
  if (output_) output_->Commit();
}
