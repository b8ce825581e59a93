#pragma once
// Saving a file that is not a table (the Timings window's CSV) by the rules table files are
// written by, so that no write of the programs replaces what it must not.
#include <string>
#include <string_view>

// Writes `bytes` to `path` whole or not at all: through a private temporary file beside the real
// file (symbolic links followed, but not one that another user put in a shared folder), which
// takes an old file's permissions, owner and group and is put in its place once the path still
// leads to the file that was checked. A read-only file, a file with other hard links and anything
// but a regular file, a character device or a pipe are refused before anything is written; a
// device or a pipe is written into, and a pipe that no program reads from refused rather than
// waited on. Raises EDBClient "<what>: <cause>".
void SaveWholeFile(const std::string& path, std::string_view bytes, const std::string& what);
