#pragma once
// The files CSV import reads and export writes besides table files. Errors throw Exception with a
// message that starts with `what` ("Cannot read CSV file 'x.csv': ...").
#include <fstream>
#include <string>
#include <string_view>

// Opens a regular file for reading; a folder, a pipe or a device is refused, so that nothing
// waits on a reader that never ends.
std::ifstream OpenInputFile(const std::string& path, const std::string& what);

// Whether both paths name one existing file (through links as well).
bool IsSameFile(const std::string& a, const std::string& b);

// An output that is all or nothing: it goes to a temporary file beside the target (the real
// file, symbolic links followed), which takes the old file's permissions, owner and group as far
// as this user may set them and is renamed over it by Commit(); until then the target is
// untouched, and a destroyed uncommitted output removes its temporary file. What is not a regular
// file (a device, a pipe, or a link to one) is never replaced: it is written into directly. The
// path "-" writes to standard output.
class OutputFile {
 public:
  OutputFile(std::string path, std::string what);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  void Write(std::string_view bytes);
  // Syncs the file and renames it into place (nothing to do when writing into a device or pipe).
  void Commit();

 private:
  [[noreturn]] void Fail(const std::string& cause) const;

  std::string path_, what_;
  std::string target_, tempPath_;  // the real file and the temporary one; none when written into
  int fd_ = -1;
  bool committed_ = false;
};
