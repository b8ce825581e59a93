#pragma once
// Parsing a table file from any source of bytes: the file itself when a table is opened, a memory
// buffer when the parser is fuzzed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "DBTypes.h"
#include "store/ColumnStore.h"

namespace tablefile {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t Size() const = 0;
  // Copies `length` bytes from `offset` into `dest`; throws EDBClient when they cannot be read.
  // Called from several threads at once. REQUIRES: offset + length <= Size().
  virtual void Read(std::uint64_t offset, void* dest, std::size_t length) = 0;
  // Looks at the size again, once a version 3 file's header slots are read: another program may
  // have appended and committed since the file was opened, and the bytes that the slot read says
  // are committed must then be found in it.
  virtual void Refresh() {}
};

class MemorySource : public ByteSource {
 public:
  MemorySource(const void* data, std::size_t size)
      : data_(static_cast<const char*>(data)), size_(size) {}
  std::uint64_t Size() const override { return size_; }
  void Read(std::uint64_t offset, void* dest, std::size_t length) override;

 private:
  const char* data_;
  std::size_t size_;
};

// The message of every refused table file: "Cannot open table file '<path>': <what>".
[[noreturn]] void RefuseTableFile(const std::string& path, const std::string& what);

// Reads and checks a whole table: of version 3 its base and every committed change record, in
// the state of its header slot with the higher generation, which `committed` receives. Throws
// EDBClient naming `path` and the first check that failed. `progress` hears of the bytes read, on
// the calling thread.
struct SlotState;
ColumnStore ReadTable(ByteSource& source, const std::string& path,
                      const TProgressEvent& progress = {}, SlotState* committed = nullptr);

}  // namespace tablefile
