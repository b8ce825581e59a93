#pragma once
// Reading and writing the table file. The layout is described in TableFileFormat.h.
#include <cstdint>
#include <functional>
#include <string>

#include "store/ColumnStore.h"

// Told, on the thread that reads or writes a table file, how many of its bytes are done so far
// and how many there are in all; first with none done, last with all.
using FileProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Loads the whole table. Throws EDBClient naming the file and what is wrong (absent, unreadable,
// not a table file, damaged) and never modifies the file.
ColumnStore LoadTableFile(const std::string& path, const FileProgress& progress = {});

// Writes the live rows of `store` (dead rows and unused text dropped) to `path`: to a temporary
// file in the same folder, flushed and synced, then renamed over `path`. On failure `path` is left
// as it was, the temporary file is removed, and EDBClient names the file and the cause.
void SaveTableFile(const std::string& path, const ColumnStore& store,
                   const FileProgress& progress = {});
