// Opening and writing table files; the format is described in TableFileFormat.h.
//
// A table is written to a temporary file beside the real file (symbolic links followed), synced,
// and renamed over it, so the file holds the old table or the new one, whole, whenever the writer
// stops. A writer that was killed leaves its temporary file behind; the next write into the
// folder removes it.
#include "tablefile/TableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "DBErrors.h"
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

TableFileIdentity IdentityOf(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
          static_cast<std::int64_t>(info.st_size),
          static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

[[noreturn]] void RefuseChanged(const std::string& path, const std::string& what) {
  throw ETableFileChanged("The table file '" + path + "' " + what);
}

// Raises ETableFileChanged unless `target` (the real file behind `path`) is still `expected`.
void CheckUnchanged(const std::string& path, const std::string& target,
                    const TableFileIdentity& expected) {
  struct stat info {};
  if (::stat(target.c_str(), &info) != 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) RefuseChanged(path, "is no longer there");
    RefuseChanged(path, "can no longer be read (" + ErrnoText(error) + ")");
  }
  if (IdentityOf(info) != expected)
    RefuseChanged(path, "has changed since it was opened (another program may have written it)");
}

// The file a write to `path` replaces, checked before anything is written. `exists` tells
// whether there is one, whose `info` the new file takes over.
struct Target {
  std::string path;
  bool exists = false;
  struct stat info {};
};

Target ExamineTarget(const std::string& path, const SaveOptions& options) {
  Target target;
  if (options.createNew) {
    target.path = path;
    if (::lstat(path.c_str(), &target.info) == 0)
      RefuseWrite(path, "a file of that name exists already");
    return target;
  }
  if (const int error = ResolveLinks(path, target.path)) RefuseWrite(path, ErrnoText(error));
  if (options.expected) CheckUnchanged(path, target.path, *options.expected);
  if (::stat(target.path.c_str(), &target.info) != 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) return target;  // the folder is checked on writing
    RefuseWrite(path, ErrnoText(error));
  }
  target.exists = true;
  const struct stat& info = target.info;
  if (S_ISDIR(info.st_mode)) RefuseWrite(path, "it is a folder, not a file");
  if (!S_ISREG(info.st_mode)) RefuseWrite(path, "it is not a regular file");
  if (!MayWrite(target.path, info)) RefuseWrite(path, "the file is read-only");
  if (info.st_nlink > 1)
    RefuseWrite(path, "the file has other hard links (" + std::to_string(info.st_nlink) +
                          " names in all), which would go on holding the old table");
  return target;
}

// A temporary file beside the target, removed again unless it has been put in place.
class TempFile {
 public:
  TempFile(const std::string& path, const std::string& target) : path_(path) {
    const std::string folder = FolderOf(target);
    for (int attempt = 0;; ++attempt) {
      temp_ = TemporaryName(folder, target);
      fd_ = UniqueFd(::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
      if (fd_.Valid()) return;
      const int error = errno;
      if (error == EEXIST && attempt < 100) continue;
      if (error == ENOENT || error == ENOTDIR)
        RefuseWrite(path, "the folder '" + folder + "' does not exist");
      if (error == EACCES || error == EPERM || error == EROFS)
        RefuseWrite(path,
                    "the folder '" + folder + "' cannot be written to (" + ErrnoText(error) + ")");
      RefuseWrite(path, SpaceOrErrno(error));
    }
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (placed_) return;
    fd_.Close();
    ::unlink(temp_.c_str());
  }

  int Fd() const { return fd_.Get(); }

  void TakeOver(const struct stat& old) {
    if (const int error = KeepOwnerAndMode(Fd(), old))
      RefuseWrite(path_, "the old file's permissions cannot be given to the new one (" +
                             ErrnoText(error) + ")");
  }
  // Syncs and closes the file, whose data is then on the disk.
  void Finish() {
    if (const int error = SyncFile(Fd())) RefuseWrite(path_, SpaceOrErrno(error));
    if (!fd_.Close()) RefuseWrite(path_, SpaceOrErrno(errno));
  }
  void RenameOver(const std::string& target) {
    // Held open across the rename, the old file is freed when this descriptor closes rather
    // than inside the rename, which is then quick; freeing a large file's blocks takes long on
    // disks that discard them.
    UniqueFd replaced(::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (::rename(temp_.c_str(), target.c_str()) != 0) RefuseWrite(path_, ErrnoText(errno));
    placed_ = true;
    CloseInBackground(std::move(replaced));
  }
  // Links the file in under a name nothing has: a file that took the name meanwhile is kept.
  void LinkAsNew(const std::string& target) {
    if (::link(temp_.c_str(), target.c_str()) != 0) {
      const int error = errno;
      if (error == EEXIST) RefuseWrite(path_, "a file of that name exists already");
      RefuseWrite(path_, ErrnoText(error));
    }
    ::unlink(temp_.c_str());
    placed_ = true;
  }

 private:
  const std::string& path_;  // as the messages name it
  std::string temp_;
  UniqueFd fd_;
  bool placed_ = false;
};

}  // namespace
}  // namespace tablefile

using namespace tablefile;

ColumnStore LoadTableFile(const std::string& path, TableFileIdentity* identity,
                          const TProgressEvent& progress) {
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
  if (identity) *identity = IdentityOf(info);
  FileSource source(fd.Get(), static_cast<std::uint64_t>(info.st_size), path);
  return ReadTable(source, path, progress);
}

void CheckTableFileTarget(const std::string& path) { ExamineTarget(path, {}); }

void SaveTableFile(const std::string& path, const ColumnStore& store, const SaveOptions& options) {
  const Target target = ExamineTarget(path, options);
  const std::string folder = FolderOf(target.path);
  RemoveStaleTemporaryFiles(folder);
  TempFile temp(path, target.path);
  if (target.exists) temp.TakeOver(target.info);
  FileSink sink(temp.Fd(), path);
  WriteTable(sink, store, path, options.progress);
  temp.Finish();
  if (options.createNew) {
    temp.LinkAsNew(target.path);
  } else {
    // The write took a while; another program may have written the file meanwhile.
    if (options.expected) CheckUnchanged(path, target.path, *options.expected);
    temp.RenameOver(target.path);
  }
  // Makes the rename itself durable. The new table is in place by now, so a failure here is not
  // reported as a failed write.
  SyncFolder(folder);
}
