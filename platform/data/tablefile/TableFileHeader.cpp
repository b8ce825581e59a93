#include "tablefile/TableFileHeader.h"

#include <xxhash.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_set>

#include "SysUtils.h"
#include "store/FieldValue.h"
#include "tablefile/TableFileFormat.h"

namespace tablefile {

void Refusal::BadCell(std::uint32_t row, const FieldDef& field, const std::string& what) const {
  Damaged("record " + std::to_string(std::uint64_t{row} + 1) + " of field '" + field.name + "' " +
          what);
}

void FitSizesToValues(ColumnStore& store) {
  for (int column = 0; column < store.FieldCount(); ++column) {
    if (store.Field(column).type != TFieldType::ftString) continue;
    const Column& c = store.Col(column);
    std::size_t longest = store.Field(column).size;
    // Characters never outnumber bytes, so only a text longer in bytes than the size is counted.
    const auto fit = [&](std::string_view value) {
      if (value.size() > longest) longest = std::max(longest, CharCount(value));
    };
    switch (c.text.encoding) {
      case TextEncoding::kDictionary:
        for (std::uint32_t code = 0; code < c.text.dict.Size(); ++code)
          fit(c.text.dict.Value(code));
        break;
      case TextEncoding::kFixed:
        if (c.text.width <= longest) break;
        [[fallthrough]];
      case TextEncoding::kHeap:
        for (std::uint32_t row = 0; row < store.RowCount(); ++row)
          if (!c.IsNull(row)) fit(c.text.HeapOrFixedValue(row));
        break;
    }
    longest = std::clamp<std::size_t>(longest, 1, std::numeric_limits<std::uint16_t>::max());
    store.SetFieldSize(column, static_cast<std::uint16_t>(longest));
  }
}

std::string UnexpectedBytes(std::uint64_t count) {
  return std::to_string(count) + (count == 1 ? " unexpected byte" : " unexpected bytes");
}

namespace {

[[noreturn]] void HeaderTruncated(const Refusal& refusal) {
  refusal.Refuse("the file is truncated (the header ends past the end of the file)");
}

bool KnownEncoding(const FieldDef& field, std::uint8_t encoding) {
  if (field.type != TFieldType::ftString) return encoding == kPlainValues;
  return encoding >= static_cast<std::uint8_t>(TextEncoding::kDictionary) &&
         encoding <= static_cast<std::uint8_t>(TextEncoding::kFixed);
}

void ParseDescriptors(FileHeader& header, const char* section, std::size_t length,
                      const Refusal& refusal) {
  if (length < 8) refusal.HeaderDamaged("the field and record counts are missing");
  const auto fieldCount = LoadLE<std::uint32_t>(section);
  header.records = LoadLE<std::uint32_t>(section + 4);
  const bool encoded = header.version >= 2;
  const std::size_t minimum = kDescriptorMinSize + (encoded ? kEncodingSize : 0);
  if (fieldCount == 0) refusal.HeaderDamaged("the table has no fields");
  if (fieldCount > (length - 8) / minimum)
    refusal.HeaderDamaged(std::to_string(fieldCount) + " field descriptors do not fit in it");

  std::unordered_set<std::string> upperNames;
  std::size_t at = 8;
  for (std::uint32_t number = 1; number <= fieldCount; ++number) {
    const std::string which = "field " + std::to_string(number);
    if (length - at < kDescriptorMinSize)
      refusal.HeaderDamaged(which + " ends past the end of the header");
    const auto type = static_cast<std::uint8_t>(section[at]);
    const auto size = LoadLE<std::uint16_t>(section + at + 1);
    const auto nameLength = LoadLE<std::uint16_t>(section + at + 3);
    at += kDescriptorMinSize;
    if (nameLength > length - at) refusal.HeaderDamaged(which + " ends past the end of the header");
    std::string name(section + at, nameLength);
    at += nameLength;
    if (const std::string problem = NameProblem(name); !problem.empty())
      refusal.HeaderDamaged(which + " " + problem);
    if (!IsKnownType(type))
      refusal.HeaderDamaged(which + ", '" + name + "', has unknown type " + std::to_string(type));
    // Fields are looked up ignoring case, so names differing only in case would clash.
    if (!upperNames.insert(UpperCase(name)).second)
      refusal.HeaderDamaged("the field name '" + name + "' appears twice");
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
      if (field.def.type == TFieldType::ftString)
        field.encoding = static_cast<TextEncoding>(encoding);
      const bool parameterized =
          field.def.type == TFieldType::ftString && field.encoding != TextEncoding::kHeap;
      if (!parameterized && field.parameter != 0)
        refusal.HeaderDamaged(named + " has parameter " + std::to_string(field.parameter) +
                              " where 0 was expected");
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

std::vector<ExpectedBlock> ExpectedBlocks(const FileHeader& header, const FieldLayout& field) {
  const std::uint64_t n = header.records;
  const TFieldType type = field.def.type;
  if (header.version == 1) {
    if (type == TFieldType::ftString)
      return {{BlockKind::kNullFlags, n},
              {BlockKind::kTextRefs, 8 * n},
              {BlockKind::kText, kFreeLength}};
    return {{BlockKind::kNullFlags, n}, {BlockKind::kValues, n * ValueSize(type)}};
  }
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

FileHeader ReadFileHeader(ByteSource& source, const Refusal& refusal) {
  const std::uint64_t fileSize = source.Size();
  if (fileSize == 0) refusal.Refuse("the file is empty");
  char prefix[kPrefixSize];
  const std::size_t prefixBytes =
      static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, kPrefixSize));
  source.Read(0, prefix, prefixBytes);
  if (std::memcmp(prefix, kMagic, std::min(prefixBytes, sizeof kMagic)) != 0)
    refusal.Refuse("it is not a table file (wrong magic number)");
  if (prefixBytes < kPrefixSize) HeaderTruncated(refusal);
  FileHeader header;
  header.version = LoadLE<std::uint32_t>(prefix + 8);
  if (header.version < kFirstVersion || header.version > kVersion) {
    std::string versions = std::to_string(kFirstVersion);
    for (std::uint32_t version = kFirstVersion + 1; version <= kVersion; ++version)
      versions += (version == kVersion ? " and " : ", ") + std::to_string(version);
    refusal.Refuse("the file has version " + std::to_string(header.version) +
                   ", but only versions " + versions + " can be read");
  }
  const auto sectionLength = LoadLE<std::uint32_t>(prefix + 12);
  if (sectionLength > fileSize - kPrefixSize ||
      fileSize - kPrefixSize - sectionLength < kChecksumSize)
    HeaderTruncated(refusal);

  std::vector<char> bytes(kPrefixSize + sectionLength + kChecksumSize);
  source.Read(0, bytes.data(), bytes.size());
  const std::size_t checked = kPrefixSize + sectionLength;
  if (XXH3_64bits(bytes.data(), checked) != LoadLE<std::uint64_t>(bytes.data() + checked))
    refusal.Refuse("the header is damaged (checksum mismatch)");
  ParseDescriptors(header, bytes.data() + kPrefixSize, sectionLength, refusal);
  header.size = bytes.size();
  return header;
}

std::string BlockName(const Block& block, const FieldDef& field) {
  static constexpr const char* kKindNames[] = {"null flags",   "null bits",    "values",
                                               "text offsets", "codes",        "value offsets",
                                               "value text",   "text offsets", "text"};
  return "block " + std::to_string(block.number) + ", the " +
         kKindNames[static_cast<int>(block.kind)] + " of field '" + field.name + "',";
}

std::vector<Block> ReadBlockDirectory(ByteSource& source, const FileHeader& header,
                                      const Refusal& refusal) {
  const std::uint64_t fileSize = source.Size();
  std::uint64_t pos = header.size;
  std::vector<Block> blocks;
  for (std::size_t field = 0; field < header.fields.size(); ++field) {
    const FieldDef& def = header.fields[field].def;
    for (const ExpectedBlock& expected : ExpectedBlocks(header, header.fields[field])) {
      Block block{
          expected.kind, static_cast<int>(field), static_cast<int>(blocks.size()) + 1, 0, 0, 0};
      const auto truncated = [&] {
        refusal.Refuse("the file is truncated (" + BlockName(block, def) +
                       " ends past the end of the file)");
      };
      if (fileSize - pos < kBlockHeaderSize) truncated();
      char blockHeader[kBlockHeaderSize];
      source.Read(pos, blockHeader, sizeof blockHeader);
      pos += kBlockHeaderSize;
      block.length = LoadLE<std::uint64_t>(blockHeader);
      block.checksum = LoadLE<std::uint64_t>(blockHeader + 8);
      block.offset = pos;
      if (expected.length != kFreeLength && block.length != expected.length)
        refusal.Damaged(BlockName(block, def) + " has length " + std::to_string(block.length) +
                        " where " + std::to_string(expected.length) + " was expected");
      if (block.length > fileSize - pos) truncated();
      if (expected.length == kFreeLength &&
          block.length > std::numeric_limits<std::uint32_t>::max())
        refusal.Damaged(BlockName(block, def) + " holds more than 4 GiB");
      blocks.push_back(block);
      pos += block.length;
    }
  }
  if (pos != fileSize) refusal.Damaged(UnexpectedBytes(fileSize - pos) + " after the last block");
  return blocks;
}

}  // namespace tablefile
