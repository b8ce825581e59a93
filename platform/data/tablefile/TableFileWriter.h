#pragma once
// Serialising a table into the table file's layout, onto any sink of bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "DBTypes.h"
#include "store/ColumnStore.h"

namespace tablefile {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all `length` bytes at `offset` or throws EDBClient. Called from several threads at
  // once, for ranges that do not overlap.
  virtual void WriteAt(std::uint64_t offset, const void* data, std::size_t length) = 0;
};

// The message of every failed write: "Cannot write table file '<path>': <cause>".
[[noreturn]] void RefuseWrite(const std::string& path, const std::string& cause);

// Writes the live rows of `store` as a file of the current version with no change record, and
// returns where its base ends: dead rows are left out, and text no live cell uses is dropped.
// Blocks the store holds as the file does are read straight from its memory; the others are
// made a slice at a time, so that no second copy of the table is made. Slices are checksummed
// and encoded on several threads while those before them are written. `path` names the file in
// error messages. `progress` hears of the bytes of payload written, on the calling thread.
std::uint64_t WriteTable(ByteSink& sink, const ColumnStore& store, const std::string& path,
                         const TProgressEvent& progress = {});

}  // namespace tablefile
