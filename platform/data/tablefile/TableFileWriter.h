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
  // Called once, before any write, with the size the whole output will have.
  virtual void Begin(std::uint64_t size) = 0;
  // Writes all `length` bytes at `offset` or throws EDBClient. Called from several threads at
  // once, for ranges that do not overlap.
  virtual void WriteAt(std::uint64_t offset, const void* data, std::size_t length) = 0;
};

// The message of every failed write: "Cannot write table file '<path>': <cause>".
[[noreturn]] void RefuseWrite(const std::string& path, const std::string& cause);

// Writes the live rows of `store` in the current version: dead rows are left out, and text no
// live cell uses is dropped. Blocks the store holds as the file does are written straight from
// its memory; the others are made a slice at a time as they are written, so that no second
// copy of the table is made. Slices are checksummed and written on several threads. `path`
// names the file in error messages.
// `progress` hears of the bytes written, on the calling thread.
void WriteTable(ByteSink& sink, const ColumnStore& store, const std::string& path,
                const TProgressEvent& progress = {});

}  // namespace tablefile
