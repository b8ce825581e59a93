// Opening and writing table files; the format is described in TableFileFormat.h, and how a file
// is put in place in SafeWrite.h.
#include "tablefile/TableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DBErrors.h"
#include "tablefile/PosixFile.h"
#include "tablefile/SafeWrite.h"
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

class FileSink : public ByteSink {
 public:
  FileSink(int fd, const std::string& path) : fd_(fd), path_(path) {}
  void Begin(std::uint64_t) override {}
  void WriteAt(std::uint64_t offset, const void* data, std::size_t length) override {
    if (const int error = WriteAllAt(fd_, offset, data, length))
      RefuseWrite(path_, WriteErrorText(error));
  }

 private:
  int fd_;
  const std::string& path_;
};

WriteRules TableRules(const std::string& path, const SaveOptions& options) {
  WriteRules rules;
  rules.refusal = "Cannot write table file '" + path + "'";
  rules.changed = "The table file '" + path + "'";
  rules.contents = "table";
  rules.like = options.like;
  if (options.createNew) {
    rules.expect = WriteRules::Expect::kNewName;
  } else if (options.expected) {
    rules.expect = WriteRules::Expect::kThisFile;
    rules.identity = *options.expected;
  } else if (options.expectAbsent) {
    rules.expect = WriteRules::Expect::kNothing;
  }
  return rules;
}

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

FileThere LookAtPath(const std::string& path, TableFileIdentity& identity) {
  ResolvedPath at;
  if (ResolvePath(path, at) != 0) return FileThere::kUnknown;
  if (!at.exists) return FileThere::kNothing;
  identity = IdentityOf(at.info);
  return FileThere::kFile;
}

void CheckTableFileTarget(const std::string& path) { SafeWrite::Check(path, TableRules(path, {})); }

void SaveTableFile(const std::string& path, const ColumnStore& store, const SaveOptions& options) {
  SafeWrite output(path, TableRules(path, options));
  FileSink sink(output.Fd(), path);
  WriteTable(sink, store, path, options.progress);
  output.Commit();
}
