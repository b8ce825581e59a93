/*
 * Loads a whole table file into a ColumnStore, or throws EDBClient with a message that says what
 * is wrong and where. The header comes first: it yields the fields, the record count and the
 * offset of the first block. The block sizes it implies are then held against the file size, the
 * store is sized, and the blocks are read column by column straight into the store's arrays. The
 * steps share a read position, so their order is the order of the file. Cell contents are checked
 * as well as checksums, because later code relies on them.
 */
#include "TableFileReader.h"

#include <xxhash.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_set>
#include <vector>

#include "DBErrors.h"
#include "PosixFile.h"
#include "SysUtils.h"
#include "TableFileFormat.h"

namespace tablefile {

// There is no range check here, so the caller keeps offset + length within the data. The length
// test is needed because memcpy must not get a null pointer even for zero bytes, and the data of
// an empty buffer may be null.
void MemorySource::Read(std::uint64_t offset, void* dest, std::size_t length) {
  if (length != 0) std::memcpy(dest, data_ + offset, length);
}

// Must always throw: the [[noreturn]] helpers of TableReader end in this call, and returning from
// them would be undefined behaviour.
void RefuseTableFile(const std::string& path, const std::string& what) {
  throw EDBClient("Cannot open table file '" + path + "': " + what);
}

namespace {

// The enumerators index kKindNames in BlockName, so both lists must keep the same order.
enum class BlockKind { kNulls, kValues, kTextRefs, kText };

// Payloads are hashed a slice at a time right after the slice is read, while it is in cache.
constexpr std::size_t kSliceSize = std::size_t{1} << 20;

// Good for one Read(): the position, record count and block number start at zero and are not
// reset. The source and the path are held by reference and must outlive the reader.
class TableReader {
 public:
  TableReader(ByteSource& source, const std::string& path)
      : source_(source), path_(path), size_(source.Size()) {}

  ColumnStore Read() {
    ColumnStore store;
    ReadHeader(store);
    CheckBlocksFit(store);
    // Gives the arrays their length before ReadColumn reads into them through raw pointers.
    store.ResizeForLoad(records_);
    for (int column = 0; column < store.FieldCount(); ++column) ReadColumn(store, column);
    // ReadBlock never moves pos_ past size_, so a difference here means surplus bytes and the
    // subtraction cannot wrap.
    if (pos_ != size_)
      Damaged(std::to_string(size_ - pos_) + " bytes follow the last block");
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

  // Reads the start of the file twice: first the 16 fixed bytes, to learn the section length, then
  // the whole header in one buffer, since the checksum covers those 16 bytes too.
  void ReadHeader(ColumnStore& store) {
    if (size_ == 0) Refuse("the file is empty");
    char prefix[kPrefixSize];
    // A file shorter than the prefix is compared as far as it goes, so one cut off after 5 correct
    // magic bytes is reported as truncated and not as a foreign file.
    const std::size_t prefixBytes = static_cast<std::size_t>(std::min<std::uint64_t>(size_, kPrefixSize));
    source_.Read(0, prefix, prefixBytes);
    if (std::memcmp(prefix, kMagic, std::min(prefixBytes, sizeof kMagic)) != 0)
      Refuse("it is not a table file (wrong magic number)");
    if (prefixBytes < kPrefixSize) HeaderTruncated();
    // The version is tested before anything behind it is interpreted, so a file of another version
    // is named as such instead of failing as damaged.
    const auto version = LoadLE<std::uint32_t>(prefix + 8);
    if (version != kVersion)
      Refuse("the file has version " + std::to_string(version) + ", but only version " +
             std::to_string(kVersion) + " can be read");
    const auto sectionLength = LoadLE<std::uint32_t>(prefix + 12);
    // The first test keeps the second subtraction from wrapping. In a file of 100 bytes a section
    // of 76 just fits, as 100 - 16 - 76 leaves the 8 checksum bytes; 77 is refused.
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

  // Walks the descriptors with `at`, which never passes `length`, so `length - at` cannot wrap. A
  // descriptor takes 5 bytes plus its name: a field called ID moves `at` from 8 to 15.
  void ParseDescriptors(ColumnStore& store, const char* section, std::size_t length) {
    if (length < 8) HeaderDamaged("the field and record counts are missing");
    const auto fieldCount = LoadLE<std::uint32_t>(section);
    records_ = LoadLE<std::uint32_t>(section + 4);
    if (fieldCount == 0) HeaderDamaged("the table has no fields");
    // Bounds the count before the loop: a section of 30 bytes has room for at most (30 - 8) / 5 =
    // 4 descriptors.
    if (fieldCount > (length - 8) / kDescriptorMinSize)
      HeaderDamaged(std::to_string(fieldCount) + " field descriptors do not fit in it");

    std::unordered_set<std::string> upperNames;
    std::size_t at = 8;
    for (std::uint32_t field = 1; field <= fieldCount; ++field) {
      const std::string which = "field " + std::to_string(field);
      if (length - at < kDescriptorMinSize) HeaderDamaged(which + " ends past the end of the header");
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
      // The name is moved away here, so the checks that quote it have to come first.
      store.AddField(FieldDef{std::move(name), static_cast<TFieldType>(type), size});
    }
    if (at != length)
      HeaderDamaged(std::to_string(length - at) + " bytes follow the field descriptors");
  }

  // Must agree with the number of ReadBlock calls ReadColumn makes for the type, null flags
  // included.
  static int BlockCount(TFieldType type) { return type == TFieldType::ftString ? 3 : 2; }

  // Ends in a comma so that callers can append a clause, as in "block 2, the values of field 'ID',
  // fails its checksum".
  std::string BlockName(int number, BlockKind kind, const FieldDef& field) const {
    static constexpr const char* kKindNames[] = {"null flags", "values", "text offsets", "text"};
    return "block " + std::to_string(number) + ", the " + kKindNames[static_cast<int>(kind)] +
           " of field '" + field.name + "',";
  }

  [[noreturn]] void BlockTruncated(int number, BlockKind kind, const FieldDef& field) const {
    Refuse("the file is truncated (" + BlockName(number, kind, field) +
           " ends past the end of the file)");
  }

  // Before anything is allocated for the records: every fixed-size block must fit in the file,
  // text blocks counted as empty. This bounds memory by the file's size whatever the header says.
  void CheckBlocksFit(const ColumnStore& store) const {
    // For 10 records an integer column needs (16 + 10) + (16 + 40) = 82 bytes, and a string column
    // without text (16 + 10) + (16 + 80) + 16 = 138.
    std::uint64_t end = pos_;
    int number = 0;
    for (const FieldDef& field : store.Fields()) {
      const std::uint64_t lengths[] = {records_, std::uint64_t{records_} * ValueSize(field.type), 0};
      for (int block = 0; block < BlockCount(field.type); ++block) {
        ++number;
        // Neither sum can wrap: `end` stays below the file size and a length below 2^35.
        end += kBlockHeaderSize + lengths[block];
        if (end > size_) BlockTruncated(number, static_cast<BlockKind>(block), field);
      }
    }
  }

  // Reads the next block into `dest` and checks its checksum. `expected` is the payload length
  // the header implies; text blocks pass none and get their length from the block itself, into
  // `arena`.
  void ReadBlock(BlockKind kind, const FieldDef& field, void* dest, std::uint64_t expected,
                 PodVector<char>* arena = nullptr) {
    const int number = ++blockNumber_;
    if (size_ - pos_ < kBlockHeaderSize) BlockTruncated(number, kind, field);
    char blockHeader[kBlockHeaderSize];
    source_.Read(pos_, blockHeader, sizeof blockHeader);
    pos_ += kBlockHeaderSize;
    const auto length = LoadLE<std::uint64_t>(blockHeader);
    const auto checksum = LoadLE<std::uint64_t>(blockHeader + 8);
    if (arena == nullptr) {
      if (length != expected)
        Damaged(BlockName(number, kind, field) + " has length " + std::to_string(length) +
                " where " + std::to_string(expected) + " was expected");
    } else {
      // Tested before the resize, so that a wrong length cannot ask for more memory than the file
      // has bytes.
      if (length > size_ - pos_) BlockTruncated(number, kind, field);
      if (length > std::numeric_limits<std::uint32_t>::max())
        Damaged(BlockName(number, kind, field) + " holds more than 4 GiB");
      arena->resize(static_cast<std::size_t>(length));
      dest = arena->data();
    }
    // Still needed for fixed-size blocks: CheckBlocksFit counted text as empty, so real text
    // earlier in the file can push a later block past the end.
    if (length > size_ - pos_) BlockTruncated(number, kind, field);

    XXH3_state_t* state = XXH3_createState();
    if (state == nullptr) throw std::bad_alloc();
    // Frees the hash state also when a read or the checksum test throws.
    const std::unique_ptr<XXH3_state_t, decltype(&XXH3_freeState)> stateOwner(state, XXH3_freeState);
    XXH3_64bits_reset(state);
    auto* out = static_cast<char*>(dest);
    AdviseHugePages(out, static_cast<std::size_t>(length));
    for (std::uint64_t done = 0; done < length;) {
      const auto slice = static_cast<std::size_t>(std::min<std::uint64_t>(kSliceSize, length - done));
      source_.Read(pos_ + done, out + done, slice);
      XXH3_64bits_update(state, out + done, slice);
      done += slice;
    }
    if (XXH3_64bits_digest(state) != checksum)
      Damaged(BlockName(number, kind, field) + " fails its checksum");
    pos_ += length;
  }

  // Records are numbered from 1 in messages; the sum is done in 64 bits so that the highest row
  // number does not wrap to 0.
  [[noreturn]] void BadCell(std::uint32_t row, const FieldDef& field, const std::string& what) const {
    Damaged("record " + std::to_string(std::uint64_t{row} + 1) + " of field '" + field.name + "' " + what);
  }

  // The ReadBlock calls must follow the order in which WriteTable emits a column's blocks.
  void ReadColumn(ColumnStore& store, int columnIndex) {
    const FieldDef& field = store.Field(columnIndex);
    Column& column = store.Col(columnIndex);
    const std::uint32_t n = records_;

    ReadBlock(BlockKind::kNulls, field, column.nulls.data(), n);
    for (std::uint32_t row = 0; row < n; ++row)
      if (column.nulls[row] > 1)
        BadCell(row, field, "has a null flag of " + std::to_string(column.nulls[row]));

    switch (field.type) {
      case TFieldType::ftString: {
        ReadBlock(BlockKind::kTextRefs, field, column.strings.data(), std::uint64_t{n} * sizeof(StrRef));
        ReadBlock(BlockKind::kText, field, nullptr, 0, &column.arena);
        const std::uint64_t arenaSize = column.arena.size();
        // Null cells are checked too. The sum is widened because in 32 bits an offset of
        // 4294967295 with length 2 would wrap to 1 and pass.
        for (std::uint32_t row = 0; row < n; ++row) {
          const StrRef ref = column.strings[row];
          if (std::uint64_t{ref.offset} + ref.length > arenaSize)
            BadCell(row, field, "points past the end of its text");
        }
        break;
      }
      case TFieldType::ftFloat:
        ReadBlock(BlockKind::kValues, field, column.floats.data(), std::uint64_t{n} * sizeof(double));
        // A NaN has no place in an order, and indexes and searches rely on one.
        for (std::uint32_t row = 0; row < n; ++row)
          if (std::isnan(column.floats[row])) BadCell(row, field, "is not a number");
        break;
      case TFieldType::ftBoolean:
        ReadBlock(BlockKind::kValues, field, column.ints.data(), std::uint64_t{n} * sizeof(std::int32_t));
        for (std::uint32_t row = 0; row < n; ++row)
          if (column.ints[row] != 0 && column.ints[row] != 1)
            BadCell(row, field, "holds " + std::to_string(column.ints[row]) + ", not a boolean");
        break;
      // Any 32-bit pattern is accepted for these types, so no cell check follows.
      case TFieldType::ftInteger:
      case TFieldType::ftDate:
        ReadBlock(BlockKind::kValues, field, column.ints.data(), std::uint64_t{n} * sizeof(std::int32_t));
        break;
    }
  }

  ByteSource& source_;
  const std::string& path_;
  const std::uint64_t size_;
  // Offset of the next unread byte; at most size_ once the header is read.
  std::uint64_t pos_ = 0;
  std::uint32_t records_ = 0;
  int blockNumber_ = 0;
};

}  // namespace

ColumnStore ReadTable(ByteSource& source, const std::string& path) {
  return TableReader(source, path).Read();
}

}  // namespace tablefile
