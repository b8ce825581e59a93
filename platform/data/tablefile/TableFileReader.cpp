#include "tablefile/TableFileReader.h"

#include <xxhash.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_set>
#include <vector>

#include "DBErrors.h"
#include "store/FieldValue.h"
#include "tablefile/PosixFile.h"
#include "SysUtils.h"
#include "tablefile/TableFileFormat.h"

namespace tablefile {

void MemorySource::Read(std::uint64_t offset, void* dest, std::size_t length) {
  if (length != 0) std::memcpy(dest, data_ + offset, length);
}

void RefuseTableFile(const std::string& path, const std::string& what) {
  throw EDBClient("Cannot open table file '" + path + "': " + what);
}

namespace {

enum class BlockKind { kNulls, kValues, kTextRefs, kText };

struct Block {
  BlockKind kind;
  const FieldDef* field;
  int number;            // from 1, in file order
  std::uint64_t offset;  // of the payload
  std::uint64_t length;
  std::uint64_t checksum;
};

std::string UnexpectedBytes(std::uint64_t count) {
  return std::to_string(count) + (count == 1 ? " unexpected byte" : " unexpected bytes");
}

// Payloads are hashed a slice at a time right after the slice is read, while it is in cache.
constexpr std::size_t kSliceSize = std::size_t{1} << 20;

class TableReader {
 public:
  TableReader(ByteSource& source, const std::string& path)
      : source_(source), path_(path), size_(source.Size()) {}

  ColumnStore Read() {
    ColumnStore store;
    ReadHeader(store);
    ReadBlockDirectory(store);
    store.ResizeForLoad(records_);
    for (int column = 0; column < store.FieldCount(); ++column) ReadColumn(store, column);
    return store;
  }

 private:
  [[noreturn]] void Refuse(const std::string& what) const { RefuseTableFile(path_, what); }
  [[noreturn]] void Damaged(const std::string& what) const {
    Refuse("the file is damaged (" + what + ")");
  }
  [[noreturn]] void HeaderDamaged(const std::string& what) const {
    Refuse("the header is damaged (" + what + ")");
  }
  [[noreturn]] void HeaderTruncated() const {
    Refuse("the file is truncated (the header ends past the end of the file)");
  }

  void ReadHeader(ColumnStore& store) {
    if (size_ == 0) Refuse("the file is empty");
    char prefix[kPrefixSize];
    const std::size_t prefixBytes =
        static_cast<std::size_t>(std::min<std::uint64_t>(size_, kPrefixSize));
    source_.Read(0, prefix, prefixBytes);
    if (std::memcmp(prefix, kMagic, std::min(prefixBytes, sizeof kMagic)) != 0)
      Refuse("it is not a table file (wrong magic number)");
    if (prefixBytes < kPrefixSize) HeaderTruncated();
    const auto version = LoadLE<std::uint32_t>(prefix + 8);
    if (version != kVersion)
      Refuse("the file has version " + std::to_string(version) + ", but only version " +
             std::to_string(kVersion) + " can be read");
    const auto sectionLength = LoadLE<std::uint32_t>(prefix + 12);
    if (sectionLength > size_ - kPrefixSize || size_ - kPrefixSize - sectionLength < kChecksumSize)
      HeaderTruncated();

    std::vector<char> header(kPrefixSize + sectionLength + kChecksumSize);
    source_.Read(0, header.data(), header.size());
    const std::size_t checked = kPrefixSize + sectionLength;
    if (XXH3_64bits(header.data(), checked) != LoadLE<std::uint64_t>(header.data() + checked))
      Refuse("the header is damaged (checksum mismatch)");
    ParseDescriptors(store, header.data() + kPrefixSize, sectionLength);
    pos_ = header.size();
  }

  void ParseDescriptors(ColumnStore& store, const char* section, std::size_t length) {
    if (length < 8) HeaderDamaged("the field and record counts are missing");
    const auto fieldCount = LoadLE<std::uint32_t>(section);
    records_ = LoadLE<std::uint32_t>(section + 4);
    if (fieldCount == 0) HeaderDamaged("the table has no fields");
    if (fieldCount > (length - 8) / kDescriptorMinSize)
      HeaderDamaged(std::to_string(fieldCount) + " field descriptors do not fit in it");

    std::unordered_set<std::string> upperNames;
    std::size_t at = 8;
    for (std::uint32_t field = 1; field <= fieldCount; ++field) {
      const std::string which = "field " + std::to_string(field);
      if (length - at < kDescriptorMinSize)
        HeaderDamaged(which + " ends past the end of the header");
      const auto type = static_cast<std::uint8_t>(section[at]);
      const auto size = LoadLE<std::uint16_t>(section + at + 1);
      const auto nameLength = LoadLE<std::uint16_t>(section + at + 3);
      at += kDescriptorMinSize;
      if (nameLength > length - at) HeaderDamaged(which + " ends past the end of the header");
      std::string name(section + at, nameLength);
      at += nameLength;
      if (name.empty()) HeaderDamaged(which + " has no name");
      if (!IsKnownType(type))
        HeaderDamaged(which + ", '" + name + "', has unknown type " + std::to_string(type));
      // Fields are looked up ignoring case, so names differing only in case would clash.
      if (!upperNames.insert(UpperCase(name)).second)
        HeaderDamaged("the field name '" + name + "' appears twice");
      store.AddField(FieldDef{std::move(name), static_cast<TFieldType>(type), size});
    }
    if (at != length) HeaderDamaged(UnexpectedBytes(length - at) + " after the field descriptors");
  }

  std::string BlockName(int number, BlockKind kind, const FieldDef& field) const {
    static constexpr const char* kKindNames[] = {"null flags", "values", "text offsets", "text"};
    return "block " + std::to_string(number) + ", the " + kKindNames[static_cast<int>(kind)] +
           " of field '" + field.name + "',";
  }

  [[noreturn]] void BlockTruncated(int number, BlockKind kind, const FieldDef& field) const {
    Refuse("the file is truncated (" + BlockName(number, kind, field) +
           " ends past the end of the file)");
  }

  // Walks the block headers before anything is allocated for the records: each block must have
  // the length the header implies (text blocks any length) and end inside the file, so memory is
  // bounded by the file's size whatever its counts say.
  void ReadBlockDirectory(const ColumnStore& store) {
    for (const FieldDef& field : store.Fields()) {
      const std::uint64_t n = records_;
      const std::uint64_t expected[] = {n, n * ValueSize(field.type), 0};
      const int blocks = field.type == TFieldType::ftString ? 3 : 2;
      for (int block = 0; block < blocks; ++block) {
        const BlockKind kind = block == 0                           ? BlockKind::kNulls
                               : block == 2                         ? BlockKind::kText
                               : field.type == TFieldType::ftString ? BlockKind::kTextRefs
                                                                    : BlockKind::kValues;
        const int number = static_cast<int>(blocks_.size()) + 1;
        if (size_ - pos_ < kBlockHeaderSize) BlockTruncated(number, kind, field);
        char blockHeader[kBlockHeaderSize];
        source_.Read(pos_, blockHeader, sizeof blockHeader);
        pos_ += kBlockHeaderSize;
        const auto length = LoadLE<std::uint64_t>(blockHeader);
        if (kind != BlockKind::kText && length != expected[block])
          Damaged(BlockName(number, kind, field) + " has length " + std::to_string(length) +
                  " where " + std::to_string(expected[block]) + " was expected");
        if (length > size_ - pos_) BlockTruncated(number, kind, field);
        if (length > std::numeric_limits<std::uint32_t>::max())
          Damaged(BlockName(number, kind, field) + " holds more than 4 GiB");
        blocks_.push_back(
            Block{kind, &field, number, pos_, length, LoadLE<std::uint64_t>(blockHeader + 8)});
        pos_ += length;
      }
    }
    if (pos_ != size_) Damaged(UnexpectedBytes(size_ - pos_) + " after the last block");
  }

  // Reads a block's payload into `dest` and checks its checksum.
  void ReadPayload(const Block& block, void* dest) {
    XXH3_state_t* state = XXH3_createState();
    if (state == nullptr) throw std::bad_alloc();
    const std::unique_ptr<XXH3_state_t, decltype(&XXH3_freeState)> stateOwner(state,
                                                                              XXH3_freeState);
    XXH3_64bits_reset(state);
    auto* out = static_cast<char*>(dest);
    const auto length = static_cast<std::size_t>(block.length);
    AdviseHugePages(out, length);
    for (std::size_t done = 0; done < length;) {
      const std::size_t slice = std::min(kSliceSize, length - done);
      source_.Read(block.offset + done, out + done, slice);
      XXH3_64bits_update(state, out + done, slice);
      done += slice;
    }
    if (XXH3_64bits_digest(state) != block.checksum)
      Damaged(BlockName(block.number, block.kind, *block.field) + " fails its checksum");
  }

  [[noreturn]] void BadCell(std::uint32_t row, const FieldDef& field,
                            const std::string& what) const {
    Damaged("record " + std::to_string(std::uint64_t{row} + 1) + " of field '" + field.name + "' " +
            what);
  }

  void ReadColumn(ColumnStore& store, int columnIndex) {
    const FieldDef& field = store.Field(columnIndex);
    Column& column = store.Col(columnIndex);
    const std::uint32_t n = records_;

    const Block* blocks = &blocks_[nextBlock_];
    nextBlock_ += field.type == TFieldType::ftString ? 3 : 2;
    ReadPayload(blocks[0], column.nulls.data());
    for (std::uint32_t row = 0; row < n; ++row)
      if (column.nulls[row] > 1)
        BadCell(row, field, "has a null flag of " + std::to_string(column.nulls[row]));

    switch (field.type) {
      case TFieldType::ftString: {
        ReadPayload(blocks[1], column.strings.data());
        column.arena.resize(static_cast<std::size_t>(blocks[2].length));
        ReadPayload(blocks[2], column.arena.data());
        const std::uint64_t arenaSize = column.arena.size();
        std::uint32_t longestBytes = 0;
        for (std::uint32_t row = 0; row < n; ++row) {
          const StrRef ref = column.strings[row];
          if (std::uint64_t{ref.offset} + ref.length > arenaSize)
            BadCell(row, field, "points past the end of its text");
          longestBytes = std::max(longestBytes, column.nulls[row] ? 0 : ref.length);
        }
        FitSizeToValues(store, columnIndex, longestBytes);
        break;
      }
      case TFieldType::ftFloat:
        ReadPayload(blocks[1], column.floats.data());
        // A NaN has no place in an order, and indexes and searches rely on one.
        for (std::uint32_t row = 0; row < n; ++row)
          if (std::isnan(column.floats[row])) BadCell(row, field, "is not a number");
        break;
      case TFieldType::ftBoolean:
        ReadPayload(blocks[1], column.ints.data());
        for (std::uint32_t row = 0; row < n; ++row)
          if (column.ints[row] != 0 && column.ints[row] != 1)
            BadCell(row, field, "holds " + std::to_string(column.ints[row]) + ", not a boolean");
        break;
      case TFieldType::ftInteger:
      case TFieldType::ftDate:
        ReadPayload(blocks[1], column.ints.data());
        break;
    }
  }

  // A table written before sizes bound its values may hold texts longer than its field's size:
  // the size grows to the longest, so nothing loaded is ever cut and every value written back
  // fits the size it is written with. A size of 0 becomes 1, the least a text field has.
  static void FitSizeToValues(ColumnStore& store, int columnIndex, std::uint32_t longestBytes) {
    const Column& column = store.Col(columnIndex);
    std::size_t longest = store.Field(columnIndex).size;
    // Characters never outnumber bytes, so only a text longer in bytes than the size is counted.
    if (longestBytes > longest)
      for (std::uint32_t row = 0; row < column.strings.size(); ++row)
        if (!column.nulls[row] && column.strings[row].length > longest)
          longest = std::max(longest, CharCount(column.Str(row)));
    longest = std::clamp<std::size_t>(longest, 1, std::numeric_limits<std::uint16_t>::max());
    store.SetFieldSize(columnIndex, static_cast<std::uint16_t>(longest));
  }

  ByteSource& source_;
  const std::string& path_;
  const std::uint64_t size_;
  std::uint64_t pos_ = 0;
  std::uint32_t records_ = 0;
  std::vector<Block> blocks_;
  std::size_t nextBlock_ = 0;
};

}  // namespace

ColumnStore ReadTable(ByteSource& source, const std::string& path) {
  return TableReader(source, path).Read();
}

}  // namespace tablefile
