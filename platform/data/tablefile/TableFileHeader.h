#pragma once
// The parts of reading a table file that both versions share: the refusal messages, the
// header with its field descriptors, and the walk over the block headers.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/ColumnStore.h"
#include "tablefile/TableFileCodecs.h"
#include "tablefile/TableFileReader.h"
#include "tablefile/TableFileSlots.h"

namespace tablefile {

// Every refusal names the file and then what is wrong.
class Refusal {
 public:
  explicit Refusal(const std::string& path) : path_(path) {}
  [[noreturn]] void Refuse(const std::string& what) const { RefuseTableFile(path_, what); }
  [[noreturn]] void Damaged(const std::string& what) const {
    Refuse("the file is damaged (" + what + ")");
  }
  [[noreturn]] void HeaderDamaged(const std::string& what) const {
    Refuse("the header is damaged (" + what + ")");
  }
  // "record <row + 1> of field '<name>' <what>".
  [[noreturn]] void BadCell(std::uint32_t row, const FieldDef& field,
                            const std::string& what) const;

 private:
  const std::string& path_;
};

struct FieldLayout {
  FieldDef def;
  TextEncoding encoding = TextEncoding::kDictionary;  // text fields of versions 2 and 3
  std::uint32_t parameter = 0;                        // dictionary: values; fixed: width
};

struct FileHeader {
  std::uint32_t version = 0;
  std::uint32_t records = 0;  // of version 3: the base's
  std::vector<FieldLayout> fields;
  std::uint64_t size = 0;          // where the first block begins
  std::uint64_t blocksEnd = 0;     // where the last block must end: the base end, else the file's
  std::optional<ChosenSlot> slot;  // of version 3: the committed state the file is read in
};

// Reads and checks the header of any version (of version 3, the slots and the base's header).
FileHeader ReadFileHeader(ByteSource& source, const Refusal& refusal);

// The blocks of a column, in file order, by what they hold. Version 1 uses kNullFlags, kValues,
// kTextRefs and kText; versions 2 and 3 the others with kValues and kText.
enum class BlockKind {
  kNullFlags,
  kNullBits,
  kValues,
  kTextRefs,
  kCodes,
  kValueOffsets,
  kValueText,
  kHeapOffsets,
  kText
};

// A slice of a version 3 block as it is stored.
struct StoredSlice {
  SliceCodec codec;
  std::uint32_t length;  // stored
  std::uint64_t offset;
};

struct Block {
  BlockKind kind;
  int field;             // column index
  int number;            // from 1, in file order
  std::uint64_t offset;  // of the payload (version 3: of its first slice)
  std::uint64_t length;  // of the payload, decoded
  std::uint64_t checksum;
  std::vector<StoredSlice> slices;  // version 3; older versions store each slice as it is
};

// What the payload of a block of that kind is made of, for its codecs.
Elements ElementsOf(const Block& block, const FieldLayout& field);

// "block <number>, the <what it holds> of field '<name>',".
std::string BlockName(const Block& block, const FieldDef& field);

// Walks the block headers before anything is allocated for the records: each block must have
// the length the header implies (text blocks of free length below 4 GiB) and end inside the
// file, so memory is bounded by the file's size whatever its counts say.
std::vector<Block> ReadBlockDirectory(ByteSource& source, const FileHeader& header,
                                      const Refusal& refusal);

std::string UnexpectedBytes(std::uint64_t count);

// Refuses a table that would take `bytes` of memory, decoded, when the machine has less: a file
// whose blocks or records decode to far more than it holds, which damage can make it claim.
void CheckFitsInMemory(std::uint64_t bytes, const Refusal& refusal);

// A table written before sizes bound its values may hold texts longer than its field's size:
// the size grows to the longest, so nothing loaded is ever cut and every value written back
// fits the size it is written with. A size of 0 becomes 1, the least a text field has.
void FitSizesToValues(ColumnStore& store);

// The records of a version 1 file (TableFileReaderV1.cpp).
ColumnStore ReadTableVersion1(ByteSource& source, const FileHeader& header,
                              const std::vector<Block>& blocks, const Refusal& refusal,
                              const TProgressEvent& progress);

}  // namespace tablefile
