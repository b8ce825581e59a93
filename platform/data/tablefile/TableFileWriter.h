#pragma once
// Serialising a table into the table file's layout, onto any sink of bytes.
#include <cstddef>
#include <string>

#include "store/ColumnStore.h"

namespace tablefile {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all `length` bytes or throws EDBClient.
  virtual void Write(const void* data, std::size_t length) = 0;
};

// The message of every failed write: "Cannot write table file '<path>': <cause>".
[[noreturn]] void RefuseWrite(const std::string& path, const std::string& cause);

// Writes the live rows of `store`: dead rows are left out, and a text arena holding bytes no live
// cell uses is compacted. `path` names the file in error messages.
void WriteTable(ByteSink& sink, const ColumnStore& store, const std::string& path);

}  // namespace tablefile
