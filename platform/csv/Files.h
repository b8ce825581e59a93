#pragma once
// The files CSV import reads and export writes besides table files. Errors throw Exception with a
// message that starts with `what` ("Cannot read CSV file 'x.csv': ...").
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "tablefile/SafeWrite.h"

// Opens a regular file for reading; a folder, a pipe or a device is refused, so that nothing
// waits on a reader that never ends.
std::ifstream OpenInputFile(const std::string& path, const std::string& what);

// Whether both paths name one existing file (through links as well).
bool IsSameFile(const std::string& a, const std::string& b);

// An output that is all or nothing, written by the rules every file of the programs is written
// by (tablefile/SafeWrite.h): it goes to a private temporary file beside the target (the real
// file, symbolic links followed, but not one that another user put in a shared folder), which
// takes the old file's permissions, owner and group as far as this user may set them and is put
// in its place by Commit(); until then the target is untouched, and a destroyed uncommitted
// output removes its temporary file. A read-only file and a file with other hard links are
// refused before anything is written. What is not a regular file is never replaced: a character
// device or a pipe (or a link to one) is written into directly, anything else refused. The path
// "-" writes to standard output.
class OutputFile {
 public:
  OutputFile(const std::string& path, const std::string& what);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Write(std::string_view bytes);
  // Syncs the file and puts it in place (nothing to do when writing into a device or pipe).
  void Commit();

 private:
  [[noreturn]] void Fail(const std::string& cause) const;

  std::string what_;
  std::unique_ptr<tablefile::SafeWrite> output_;  // none for standard output
};
