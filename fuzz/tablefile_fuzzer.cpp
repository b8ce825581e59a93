// Feeds arbitrary bytes to the table file parser: as they are, and again with their checksums
// recomputed so that the checks behind the checksums are reached too. A refusal (EDBClient) is
// the expected outcome; anything else escaping, a sanitizer report, or a table that does not
// survive being written and read back is a bug.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DBErrors.h"
#include "TableFileReseal.h"
#include "tablefile/TableFileReader.h"
#include "tablefile/TableFileWriter.h"

namespace {

class StringSink : public tablefile::ByteSink {
 public:
  void Begin(std::uint64_t size) override { bytes.assign(static_cast<std::size_t>(size), '\0'); }
  void WriteAt(std::uint64_t offset, const void* data, std::size_t length) override {
    if (length != 0) std::memcpy(bytes.data() + offset, data, length);
  }
  std::string bytes;
};

std::string Serialise(const ColumnStore& store) {
  StringSink sink;
  tablefile::WriteTable(sink, store, "fuzz.cds");
  return sink.bytes;
}

void Parse(const std::string& bytes) {
  tablefile::MemorySource source(bytes.data(), bytes.size());
  ColumnStore store;
  try {
    store = tablefile::ReadTable(source, "fuzz.cds");
  } catch (const EDBClient&) {
    return;
  }
  const std::string written = Serialise(store);
  tablefile::MemorySource again(written.data(), written.size());
  if (Serialise(tablefile::ReadTable(again, "fuzz.cds")) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  Parse(bytes);
  Reseal(bytes);
  Parse(bytes);
  return 0;
}
