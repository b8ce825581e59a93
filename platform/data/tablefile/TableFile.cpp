// Opening and writing table files; the format is described in TableFileFormat.h.
//
// A table is written to a temporary file beside the target, synced, and renamed over the target,
// so the target holds the old table or the new one, whole, whenever the writer stops.
#include "tablefile/TableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <system_error>
#include <thread>

#include "tablefile/PosixFile.h"
#include "tablefile/TableFileReader.h"
#include "tablefile/TableFileWriter.h"

namespace tablefile {
namespace {

class FileSource : public ByteSource {
 public:
  FileSource(int fd, std::uint64_t size, const std::string& path)
      : fd_(fd), size_(size), path_(path) {}
  std::uint64_t Size() const override { return size_; }
  void Read(std::uint64_t offset, void* dest, std::size_t length) override {
    if (const int error = ReadAt(fd_, offset, dest, length))
      RefuseTableFile(path_, "the file cannot be read (" + ErrnoText(error) + ")");
  }

 private:
  int fd_;
  std::uint64_t size_;
  const std::string& path_;
};

std::string SpaceOrErrno(int error) {
  if (error == ENOSPC || error == EDQUOT) return "the disk is full (" + ErrnoText(error) + ")";
  if (error == EFBIG) return "the file would be too large (" + ErrnoText(error) + ")";
  return ErrnoText(error);
}

class FileSink : public ByteSink {
 public:
  FileSink(int fd, const std::string& path) : fd_(fd), path_(path) {}
  void Begin(std::uint64_t) override {}
  void WriteAt(std::uint64_t offset, const void* data, std::size_t length) override {
    if (const int error = WriteAllAt(fd_, offset, data, length))
      RefuseWrite(path_, SpaceOrErrno(error));
  }

 private:
  int fd_;
  const std::string& path_;
};

// Closes the descriptor on a thread of its own; closes it here when no thread can be started.
void CloseInBackground(UniqueFd fd) {
  if (!fd.Valid()) return;
  try {
    std::thread([owned = std::move(fd)]() mutable { owned.Close(); }).detach();
  } catch (const std::system_error&) {
  }
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A temporary file beside the target, removed again unless it has been renamed into place. Its
// name starts with a dot and carries a unique suffix, so a leftover one from a writer that was
// stopped is never taken for the table and never collides with the next write.
class TempFile {
 public:
  TempFile(const std::string& target, const std::string& folder) {
    static std::atomic<unsigned> counter{0};
    const auto slash = target.find_last_of('/');
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    for (int attempt = 0;; ++attempt) {
      const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
      char suffix[64];
      std::snprintf(suffix, sizeof suffix, ".tmp-%ld-%llx-%u", static_cast<long>(::getpid()),
                    static_cast<unsigned long long>(ticks), counter++);
      path_ = folder + "/." + base + suffix;
      fd_ = UniqueFd(::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
      if (fd_.Valid()) return;
      const int error = errno;
      if (error == EEXIST && attempt < 100) continue;
      if (error == ENOENT || error == ENOTDIR)
        RefuseWrite(target, "the folder '" + folder + "' does not exist");
      if (error == EACCES || error == EPERM || error == EROFS)
        RefuseWrite(target,
                    "the folder '" + folder + "' cannot be written to (" + ErrnoText(error) + ")");
      RefuseWrite(target, SpaceOrErrno(error));
    }
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (!renamed_) {
      fd_.Close();
      ::unlink(path_.c_str());
    }
  }

  int Fd() const { return fd_.Get(); }
  const std::string& Path() const { return path_; }
  // False with errno set when closing reports a late write error.
  bool Close() { return fd_.Close(); }
  void MarkRenamed() { renamed_ = true; }

 private:
  std::string path_;
  UniqueFd fd_;
  bool renamed_ = false;
};

}  // namespace
}  // namespace tablefile

using namespace tablefile;

ColumnStore LoadTableFile(const std::string& path, const FileProgress& progress) {
  // Non-blocking, so that a pipe in the file's place is refused rather than waited on.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.Valid()) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) RefuseTableFile(path, "the file does not exist");
    if (error == EISDIR) RefuseTableFile(path, "it is a folder, not a file");
    RefuseTableFile(path, "the file cannot be read (" + ErrnoText(error) + ")");
  }
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0)
    RefuseTableFile(path, "the file cannot be read (" + ErrnoText(errno) + ")");
  if (S_ISDIR(info.st_mode)) RefuseTableFile(path, "it is a folder, not a file");
  if (!S_ISREG(info.st_mode)) RefuseTableFile(path, "it is not a regular file");
  FileSource source(fd.Get(), static_cast<std::uint64_t>(info.st_size), path);
  return ReadTable(source, path, progress);
}

void SaveTableFile(const std::string& path, const ColumnStore& store,
                   const FileProgress& progress) {
  struct stat old {};
  const bool exists = ::stat(path.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) RefuseWrite(path, "it is a folder, not a file");

  const std::string folder = FolderOf(path);
  TempFile temp(path, folder);
  // The new file keeps the old one's permissions; failing to copy them is not worth a refusal.
  if (exists) (void)::fchmod(temp.Fd(), old.st_mode & 07777);
  FileSink sink(temp.Fd(), path);
  WriteTable(sink, store, path, progress);
  if (::fsync(temp.Fd()) != 0) RefuseWrite(path, SpaceOrErrno(errno));
  if (!temp.Close()) RefuseWrite(path, SpaceOrErrno(errno));
  // Held open across the rename, the old file is freed when this descriptor closes rather than
  // inside the rename, which is then quick; freeing a large file's blocks takes long on disks
  // that discard them.
  UniqueFd replaced(exists ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK) : -1);
  if (::rename(temp.Path().c_str(), path.c_str()) != 0) RefuseWrite(path, ErrnoText(errno));
  temp.MarkRenamed();
  CloseInBackground(std::move(replaced));

  // Makes the rename itself durable. The new table is in place by now, so a failure here is not
  // reported as a failed write.
  UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Valid()) (void)::fsync(dir.Get());
}
