// Feeds arbitrary bytes to the table file parser: as they are, and again with their checksums
// recomputed (of version 3 the slots' and the change records' too) so that the checks behind the
// checksums are reached. A refusal (EDBClient) is the expected outcome; anything else escaping, a
// sanitizer report, or a table (its change records applied) that does not survive being written
// whole and read back is a bug.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "DBErrors.h"
#include "TableFileReseal.h"
#include "tablefile/TableFileReader.h"
#include "tablefile/TableFileWriter.h"

namespace {

class StringSink : public tablefile::ByteSink {
 public:
  void WriteAt(std::uint64_t offset, const void* data, std::size_t length) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (bytes.size() < offset + length) bytes.resize(static_cast<std::size_t>(offset + length));
    if (length != 0) std::memcpy(bytes.data() + offset, data, length);
  }
  std::string bytes;

 private:
  std::mutex mutex_;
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
