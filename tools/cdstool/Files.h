#pragma once
// The files cdstool reads and writes besides table files. Errors throw Exception with a message
// that starts with `what` ("Cannot read CSV file 'x.csv': ...").
#include <fstream>
#include <string>
#include <string_view>

// Opens a regular file for reading; a folder, a pipe or a device is refused, so that nothing
// waits on a reader that never ends.
std::ifstream OpenInputFile(const std::string& path, const std::string& what);

// Whether both paths name one existing file (through links as well).
bool IsSameFile(const std::string& a, const std::string& b);

// An output that is all or nothing: it goes to a temporary file beside the target, which is
// renamed over the target by Commit(); until then the target is untouched, and a destroyed
// uncommitted output removes its temporary file. The path "-" writes to standard output instead.
class OutputFile {
 public:
  OutputFile(std::string path, std::string what);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  void Write(std::string_view bytes);
  // Syncs the file and renames it into place.
  void Commit();

 private:
  [[noreturn]] void Fail(const std::string& cause) const;

  std::string path_, what_, tempPath_;
  int fd_ = -1;
  bool committed_ = false;
};
