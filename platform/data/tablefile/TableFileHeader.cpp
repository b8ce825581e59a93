/*
 * Refuses a table file whose front does not add up, and locates each block's payload without
 * reading any. ReadFileHeader has to come first: it settles the version, for version 3 the slot,
 * then the checksum, and only after that are the field descriptors parsed. ReadBlockDirectory
 * takes the record count, the fields and the two positions it found, works out which blocks must
 * follow and walks them to the end. The checks lean on Refusal's methods not returning, so the
 * code after one may count on what it tested. FitSizesToValues works on a loaded store instead,
 * and CheckFitsInMemory on a byte count alone.
 */
#include "tablefile/TableFileHeader.h"

#include <unistd.h>
#include <xxhash.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <unordered_set>

#include "Parallel.h"
#include "SysUtils.h"
#include "store/FieldValue.h"
#include "tablefile/TableFileFormat.h"

namespace tablefile {

// Rows count from 0 and messages from 1. The row is widened before 1 is added, so row 4294967295
// is named 4294967296 and not 0.
void Refusal::BadCell(std::uint32_t row, const FieldDef& field, const std::string& what) const {
  Damaged("record " + std::to_string(std::uint64_t{row} + 1) + " of field '" + field.name + "' " +
          what);
}

// Works in three passes: cut the text columns into parts, measure the parts in parallel, then take
// the longest of each column's parts. The store is only read while the parts run; sizes are set
// after all of them are done.
void FitSizesToValues(ColumnStore& store) {
  // The longest value of each text column, its values looked at in parallel parts.
  struct Part {
    int column;
    std::uint64_t begin, end;  // dictionary values, or rows
    std::size_t longest = 0;
  };
  // A column of 150000 rows makes three parts, beginning at 0, 65536 and 131072, the last one
  // ending at 150000.
  constexpr std::uint64_t kPartSize = 1 << 16;
  std::vector<Part> parts;
  for (int column = 0; column < store.FieldCount(); ++column) {
    if (store.Field(column).type != TFieldType::ftString) continue;
    const TextStore& text = store.Col(column).text;
    std::uint64_t count = store.RowCount();
    // A dictionary is measured by its distinct values, however many rows share them.
    if (text.encoding == TextEncoding::kDictionary) count = text.dict.Size();
    // A value of fixed width takes at most that many bytes, so where the width is within the size
    // nothing can be longer. A count of 0 makes no parts, and the column keeps its size.
    if (text.encoding == TextEncoding::kFixed && text.width <= store.Field(column).size) count = 0;
    for (std::uint64_t begin = 0; begin < count; begin += kPartSize)
      parts.push_back(Part{column, begin, std::min(count, begin + kPartSize)});
  }
  // Each call writes to its own part alone, so the parts need no lock.
  ParallelFor(parts.size(), [&](std::size_t index) {
    Part& part = parts[index];
    const Column& c = store.Col(part.column);
    // Starting from the size lets shorter values pass without counting their characters. With size
    // 10, a value of 12 bytes and 9 characters is counted and leaves 10 standing.
    std::size_t longest = store.Field(part.column).size;
    // Characters never outnumber bytes, so only a text longer in bytes than the size is counted.
    const auto fit = [&](std::string_view value) {
      if (value.size() > longest) longest = std::max(longest, CharCount(value));
    };
    for (auto i = static_cast<std::uint32_t>(part.begin); i < part.end; ++i) {
      // Here i numbers dictionary values, not rows, so there is no null bit to ask for; in the
      // other encodings it is a row.
      if (c.text.encoding == TextEncoding::kDictionary)
        fit(c.text.dict.Value(i));
      else if (!c.IsNull(i))
        fit(c.text.HeapOrFixedValue(i));
    }
    part.longest = longest;
  });
  for (int column = 0; column < store.FieldCount(); ++column) {
    if (store.Field(column).type != TFieldType::ftString) continue;
    std::size_t longest = store.Field(column).size;
    for (const Part& part : parts)
      if (part.column == column) longest = std::max(longest, part.longest);
    // Without the upper bound the cast would wrap: 70000 characters would become a size of 4464
    // instead of 65535.
    longest = std::clamp<std::size_t>(longest, 1, std::numeric_limits<std::uint16_t>::max());
    store.SetFieldSize(column, static_cast<std::uint16_t>(longest));
  }
}

std::string UnexpectedBytes(std::uint64_t count) {
  return std::to_string(count) + (count == 1 ? " unexpected byte" : " unexpected bytes");
}

// Compares with the machine's whole physical memory, not with what is free at the moment; a table
// of exactly that size still passes.
void CheckFitsInMemory(std::uint64_t bytes, const Refusal& refusal) {
  const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
  // sysconf gives -1 for what it cannot tell. The check is then skipped, so an unknown memory size
  // refuses no table.
  if (pages <= 0 || pageSize <= 0) return;
  const std::uint64_t memory =
      static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
  const auto gib = [](std::uint64_t n) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f GiB", static_cast<double>(n) / (1ULL << 30));
    return std::string(text);
  };
  if (bytes > memory)
    refusal.Refuse("the table would take " + gib(bytes) +
                   " of memory, more than this machine has (" + gib(memory) + ")");
}

namespace {

[[noreturn]] void HeaderTruncated(const Refusal& refusal) {
  refusal.Refuse("the file is truncated (the header ends past the end of the file)");
}

// The range test for text counts on kDictionary being the lowest encoding of TextEncoding and
// kFixed the highest. An encoding added to the enum needs a place here and in ExpectedBlocks.
bool KnownEncoding(const FieldDef& field, std::uint8_t encoding) {
  if (field.type != TFieldType::ftString) return encoding == kPlainValues;
  return encoding >= static_cast<std::uint8_t>(TextEncoding::kDictionary) &&
         encoding <= static_cast<std::uint8_t>(TextEncoding::kFixed);
}

// Fills in the records and fields of the header from a section that begins with two 4-byte counts.
// The position `at` never passes `length`, since each step forward is tested first, so `length -
// at` cannot wrap around.
void ParseDescriptors(FileHeader& header, const char* section, std::size_t length,
                      const Refusal& refusal) {
  if (length < 8) refusal.HeaderDamaged("the field and record counts are missing");
  const auto fieldCount = LoadLE<std::uint32_t>(section);
  header.records = LoadLE<std::uint32_t>(section + 4);
  const bool encoded = header.version >= 2;
  const std::size_t minimum = kDescriptorMinSize + (encoded ? kEncodingSize : 0);
  if (fieldCount == 0) refusal.HeaderDamaged("the table has no fields");
  // Divides instead of multiplying, so a huge count cannot overflow, and stops such a count before
  // the loop makes any field.
  if (fieldCount > (length - 8) / minimum)
    refusal.HeaderDamaged(std::to_string(fieldCount) + " field descriptors do not fit in it");

  std::unordered_set<std::string> upperNames;
  std::size_t at = 8;
  for (std::uint32_t number = 1; number <= fieldCount; ++number) {
    const std::string which = "field " + std::to_string(number);
    // The count was tested as if all names were empty. Longer names can still use up the section
    // early, so each descriptor is tested again.
    if (length - at < kDescriptorMinSize)
      refusal.HeaderDamaged(which + " ends past the end of the header");
    // A descriptor is a type byte, a 2-byte size at 1 and a 2-byte name length at 3, followed by
    // the name.
    const auto type = static_cast<std::uint8_t>(section[at]);
    const auto size = LoadLE<std::uint16_t>(section + at + 1);
    const auto nameLength = LoadLE<std::uint16_t>(section + at + 3);
    at += kDescriptorMinSize;
    if (nameLength > length - at) refusal.HeaderDamaged(which + " ends past the end of the header");
    std::string name(section + at, nameLength);
    at += nameLength;
    // Up to here messages tell the field by its number only; once the name has passed this test
    // they quote it too.
    if (const std::string problem = NameProblem(name); !problem.empty())
      refusal.HeaderDamaged(which + " " + problem);
    if (!IsKnownType(type))
      refusal.HeaderDamaged(which + ", '" + name + "', has unknown type " + std::to_string(type));
    // Fields are looked up ignoring case, so names differing only in case would clash.
    if (!upperNames.insert(UpperCase(name)).second)
      refusal.HeaderDamaged("the field name '" + name + "' appears twice");
    // The name is moved away here, so the messages further down take it from field.def.name. In a
    // version 1 file the encoding and parameter keep their defaults.
    FieldLayout field{FieldDef{std::move(name), static_cast<TFieldType>(type), size}};
    if (encoded) {
      if (length - at < kEncodingSize)
        refusal.HeaderDamaged(which + " ends past the end of the header");
      const auto encoding = static_cast<std::uint8_t>(section[at]);
      field.parameter = LoadLE<std::uint32_t>(section + at + 1);
      at += kEncodingSize;
      const std::string named = which + ", '" + field.def.name + "',";
      if (!KnownEncoding(field.def, encoding))
        refusal.HeaderDamaged(named + " has unknown encoding " + std::to_string(encoding));
      // A field that is not text keeps the default, kDictionary, which means nothing for it. Code
      // that looks at the encoding must therefore ask for the type first, as ExpectedBlocks does.
      if (field.def.type == TFieldType::ftString)
        field.encoding = static_cast<TextEncoding>(encoding);
      // Only a dictionary (its number of values) and a fixed width use the parameter; everywhere
      // else it has to be 0.
      const bool parameterized =
          field.def.type == TFieldType::ftString && field.encoding != TextEncoding::kHeap;
      if (!parameterized && field.parameter != 0)
        refusal.HeaderDamaged(named + " has parameter " + std::to_string(field.parameter) +
                              " where 0 was expected");
      // This holds for a table of 0 records as well: a dictionary field has at least one value.
      if (parameterized && field.encoding == TextEncoding::kDictionary && field.parameter == 0)
        refusal.HeaderDamaged(named + " has a dictionary of no values");
    }
    header.fields.push_back(std::move(field));
  }
  if (at != length)
    refusal.HeaderDamaged(UnexpectedBytes(length - at) + " after the field descriptors");
}

// The blocks a field's data takes, with their lengths (kFreeLength where any will do).
constexpr std::uint64_t kFreeLength = std::numeric_limits<std::uint64_t>::max();

struct ExpectedBlock {
  BlockKind kind;
  std::uint64_t length;
};

// Lists a field's blocks in the order they have in the file, which ReadBlockDirectory follows. For
// 100 records and a dictionary of 300 values with 2-byte codes, the codes take 200 bytes and the
// value offsets 4 * 301 = 1204, while the text may have its own length.
std::vector<ExpectedBlock> ExpectedBlocks(const FileHeader& header, const FieldLayout& field) {
  const std::uint64_t n = header.records;
  const TFieldType type = field.def.type;
  // Version 1 spends a whole byte on each record's null flag and 8 bytes on each text reference.
  if (header.version == 1) {
    if (type == TFieldType::ftString)
      return {{BlockKind::kNullFlags, n},
              {BlockKind::kTextRefs, 8 * n},
              {BlockKind::kText, kFreeLength}};
    return {{BlockKind::kNullFlags, n}, {BlockKind::kValues, n * ValueSize(type)}};
  }
  // The null bits are stored in whole 8-byte words, so this block's length is a multiple of 8 even
  // where the last word is partly used.
  const ExpectedBlock nulls{BlockKind::kNullBits, 8 * RowBits::WordsFor(n)};
  if (type != TFieldType::ftString) return {nulls, {BlockKind::kValues, n * ValueSize(type)}};
  switch (field.encoding) {
    case TextEncoding::kDictionary:
      return {nulls,
              {BlockKind::kCodes, n * TextStore::WidthFor(field.parameter)},
              {BlockKind::kValueOffsets, 4 * (std::uint64_t{field.parameter} + 1)},
              {BlockKind::kValueText, kFreeLength}};
    case TextEncoding::kHeap:
      return {nulls, {BlockKind::kHeapOffsets, 4 * n}, {BlockKind::kText, kFreeLength}};
    case TextEncoding::kFixed:
      return {nulls, {BlockKind::kText, n * field.parameter}};
  }
  return {};
}

}  // namespace

namespace {

// Version 3: the valid slot with the higher generation, which must fit the file.
ChosenSlot ReadSlots(ByteSource& source, const Refusal& refusal) {
  char slots[2][kSlotSize];
  for (std::size_t index = 0; index < 2; ++index)
    source.Read(kSlotAt[index], slots[index], kSlotSize);
  // Keep this between reading the slots and asking for Size(): the committed end is compared with
  // what the source reports after the slots were read.
  source.Refresh();
  const std::optional<ChosenSlot> chosen = ChooseSlot(slots[0], slots[1]);
  if (!chosen) refusal.Damaged("neither header slot is valid");
  const SlotState& state = chosen->state;
  const std::string slot = "header slot " + std::to_string(chosen->number);
  // A longer file is accepted. The blocks end at baseEnd and the log at committedEnd, so bytes
  // after that are not looked at.
  if (state.committedEnd > source.Size())
    refusal.Refuse("the file is truncated (" + slot + " says it holds " +
                   std::to_string(state.committedEnd) + " bytes, but it has " +
                   std::to_string(source.Size()) + ")");
  // The minimum keeps the subtraction from wrapping. A base end of 500 with a committed end of 400
  // gives 0 log bytes here, and the next test refuses it.
  const std::uint64_t logBytes = state.committedEnd - std::min(state.committedEnd, state.baseEnd);
  // Later code relies on these bounds. The base has room for its section length and a checksum, so
  // ReadFileHeader can subtract without wrapping, and the record count is held to what the log
  // bytes could carry, so ChangeLog can allocate by it.
  if (state.baseEnd < kBaseAt + 4 + kChecksumSize || state.baseEnd > state.committedEnd ||
      state.records > logBytes / kRecordHeaderSize || (state.records == 0) != (logBytes == 0))
    refusal.Damaged(slot + " gives a base end of " + std::to_string(state.baseEnd) +
                    " and a committed end of " + std::to_string(state.committedEnd) + " for " +
                    std::to_string(state.records) + " log records, which do not fit together");
  return *chosen;
}

}  // namespace

FileHeader ReadFileHeader(ByteSource& source, const Refusal& refusal) {
  const std::uint64_t fileSize = source.Size();
  if (fileSize == 0) refusal.Refuse("the file is empty");
  char prefix[kPrefixSize];
  const std::size_t prefixBytes =
      static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, kPrefixSize));
  source.Read(0, prefix, prefixBytes);
  // Compares as many bytes as there are. A 3-byte file that agrees with the start of the magic
  // number is thus called truncated, and any other short file no table file.
  if (std::memcmp(prefix, kMagic, std::min(prefixBytes, sizeof kMagic)) != 0)
    refusal.Refuse("it is not a table file (wrong magic number)");
  if (prefixBytes < kPrefixSize) HeaderTruncated(refusal);
  FileHeader header;
  header.version = LoadLE<std::uint32_t>(prefix + 8);
  if (header.version < kFirstVersion || header.version > kVersion) {
    std::string versions = std::to_string(kFirstVersion);
    // Joins the numbers into a phrase: from 1 to 3 it reads "1, 2 and 3".
    for (std::uint32_t version = kFirstVersion + 1; version <= kVersion; ++version)
      versions += (version == kVersion ? " and " : ", ") + std::to_string(version);
    refusal.Refuse("the file has version " + std::to_string(header.version) +
                   ", but only versions " + versions + " can be read");
  }
  // Versions 1 and 2 hold the section length after the version, version 3 at the base's start,
  // which ends where its slot says.
  std::uint64_t sectionAt = 12, end = fileSize;
  if (header.version >= 3) {
    if (fileSize < kBaseAt) HeaderTruncated(refusal);
    header.slot = ReadSlots(source, refusal);
    sectionAt = kBaseAt;
    end = header.slot->state.baseEnd;
  }
  char lengthBytes[4];
  source.Read(sectionAt, lengthBytes, sizeof lengthBytes);
  const auto sectionLength = LoadLE<std::uint32_t>(lengthBytes);
  const std::uint64_t sectionStart = sectionAt + 4;
  // Subtracts in two steps, as adding the lengths could overflow; the second is reached only when
  // the section fits. With 100 bytes left, a section of 95 leaves 5, too few for the 64-bit
  // checksum. This comes before the buffer is made, so its size is bounded by the file.
  if (sectionLength > end - sectionStart || end - sectionStart - sectionLength < kChecksumSize) {
    // The base end of version 3 was already found to lie inside the file, so overrunning it is
    // damage and not a cut file.
    if (header.version < 3) HeaderTruncated(refusal);
    refusal.HeaderDamaged("it ends past the end of the base");
  }

  // Versions 1 and 2 check their prefix with the section, version 3 its section length.
  const std::uint64_t checkedFrom = header.version >= 3 ? sectionAt : 0;
  // The buffer starts where the checksum's cover does, so the section begins at 16 in it for
  // versions 1 and 2 and at 4 for version 3. A section of 100 bytes makes it 124 or 112 bytes
  // long, checksum included.
  std::vector<char> bytes(sectionStart - checkedFrom + sectionLength + kChecksumSize);
  source.Read(checkedFrom, bytes.data(), bytes.size());
  const std::size_t checked = bytes.size() - kChecksumSize;
  // Tested before parsing, so a complaint from ParseDescriptors is about bytes that were written
  // that way.
  if (XXH3_64bits(bytes.data(), checked) != LoadLE<std::uint64_t>(bytes.data() + checked))
    refusal.Refuse("the header is damaged (checksum mismatch)");
  ParseDescriptors(header, bytes.data() + (sectionStart - checkedFrom), sectionLength, refusal);
  header.size = checkedFrom + bytes.size();
  header.blocksEnd = end;
  return header;
}

std::string BlockName(const Block& block, const FieldDef& field) {
  // Indexed by BlockKind, so the names must keep the order of its enumerators. kTextRefs and
  // kHeapOffsets share the name "text offsets".
  static constexpr const char* kKindNames[] = {"null flags",   "null bits",    "values",
                                               "text offsets", "codes",        "value offsets",
                                               "value text",   "text offsets", "text"};
  return "block " + std::to_string(block.number) + ", the " +
         kKindNames[static_cast<int>(block.kind)] + " of field '" + field.name + "',";
}

Elements ElementsOf(const Block& block, const FieldLayout& field) {
  switch (block.kind) {
    case BlockKind::kValues:
      return field.def.type == TFieldType::ftFloat ? Elements::kFloats : Elements::kSigned32;
    case BlockKind::kCodes:
      // The code width is not stored; it follows from the number of dictionary values, by the same
      // function that gives ExpectedBlocks the block's length.
      switch (TextStore::WidthFor(field.parameter)) {
        case 1:
          return Elements::kUnsigned8;
        case 2:
          return Elements::kUnsigned16;
        default:
          return Elements::kUnsigned32;
      }
    case BlockKind::kValueOffsets:
    case BlockKind::kHeapOffsets:
      return Elements::kUnsigned32;
    default:
      return Elements::kBytes;
  }
}

std::vector<Block> ReadBlockDirectory(ByteSource& source, const FileHeader& header,
                                      const Refusal& refusal) {
  const std::uint64_t end = header.blocksEnd;
  const bool sliced = header.version >= 3;
  // The position never passes `end`: every advance is tested first. That keeps each `end - pos`
  // below from wrapping.
  std::uint64_t pos = header.size;
  std::vector<Block> blocks;
  std::vector<char> table;
  for (std::size_t field = 0; field < header.fields.size(); ++field) {
    const FieldDef& def = header.fields[field].def;
    for (const ExpectedBlock& expected : ExpectedBlocks(header, header.fields[field])) {
      Block block{
          expected.kind, static_cast<int>(field), static_cast<int>(blocks.size()) + 1, 0, 0, 0, {}};
      // Past the file's end a block is cut short; past the base's end (version 3, whose slot
      // was found to fit the file) it is damaged.
      const auto pastTheEnd = [&] {
        if (sliced) refusal.Damaged(BlockName(block, def) + " ends past the end of the base");
        refusal.Refuse("the file is truncated (" + BlockName(block, def) +
                       " ends past the end of the file)");
      };
      if (end - pos < kBlockHeaderSize) pastTheEnd();
      char blockHeader[kBlockHeaderSize];
      source.Read(pos, blockHeader, sizeof blockHeader);
      pos += kBlockHeaderSize;
      block.length = LoadLE<std::uint64_t>(blockHeader);
      block.checksum = LoadLE<std::uint64_t>(blockHeader + 8);
      if (expected.length != kFreeLength && block.length != expected.length)
        refusal.Damaged(BlockName(block, def) + " has length " + std::to_string(block.length) +
                        " where " + std::to_string(expected.length) + " was expected");
      // Heap and value offsets take 4 bytes each, so text beyond 32 bits could not be reached by
      // them.
      if (expected.length == kFreeLength &&
          block.length > std::numeric_limits<std::uint32_t>::max()) {
        // Older versions store the payload as it is, so a length beyond the file's end means a cut
        // file and is reported as such first. In version 3 the length is the decoded one and says
        // nothing about the bytes left.
        if (!sliced && block.length > end - pos) pastTheEnd();
        refusal.Damaged(BlockName(block, def) + " holds more than 4 GiB");
      }
      if (sliced) {
        const std::size_t slices = SliceCount(block.length);
        // Tested by division before the table is sized, so a claimed length cannot make it larger
        // than the bytes left.
        if (slices > (end - pos) / kSliceEntrySize) pastTheEnd();
        table.resize(slices * kSliceEntrySize);
        source.Read(pos, table.data(), table.size());
        pos += table.size();
        block.offset = pos;
        for (std::size_t slice = 0; slice < slices; ++slice) {
          const char* entry = table.data() + slice * kSliceEntrySize;
          const auto codec = static_cast<std::uint8_t>(entry[0]);
          const auto stored = LoadLE<std::uint32_t>(entry + 1);
          // Counts on kDecimal being the highest codec; a codec added after it would be refused
          // here.
          if (codec > static_cast<std::uint8_t>(SliceCodec::kDecimal))
            refusal.Damaged(BlockName(block, def) + " has slice " + std::to_string(slice + 1) +
                            " in unknown codec " + std::to_string(codec));
          if (stored > end - pos) pastTheEnd();
          // Slices lie one after another with no stored offsets, so each one's place is the sum of
          // those before. With the first at 1000 and stored lengths 100 and 40, the second is at
          // 1100 and the next block header at 1140.
          block.slices.push_back(StoredSlice{static_cast<SliceCodec>(codec), stored, pos});
          pos += stored;
        }
      } else {
        block.offset = pos;
        if (block.length > end - pos) pastTheEnd();
        pos += block.length;
      }
      blocks.push_back(std::move(block));
    }
  }
  if (pos != end) refusal.Damaged(UnexpectedBytes(end - pos) + " after the last block");
  return blocks;
}

}  // namespace tablefile
