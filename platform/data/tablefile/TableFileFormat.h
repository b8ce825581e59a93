#pragma once
// The table file's format: its layout, and the constants and helpers that its reader and writer
// share.
//
// One file holds one table: its field descriptors and every record, column by column, each
// column's arrays exactly as ColumnStore holds them in memory, so that opening a table is a few
// large reads straight into its vectors. All numbers are little-endian.
//
//   header:
//     magic           8 bytes  89 'C' 'D' 'T' 0D 0A 1A 0A
//     version         u32      1
//     section length  u32      bytes of the descriptor section that follows
//     descriptor section:
//       field count   u32      at least 1
//       record count  u32
//       per field:    type u8 (TFieldType), size u16 (display width of text, else 0),
//                     name length u16 (at least 1), name (UTF-8; unique ignoring ASCII case)
//     header checksum u64      XXH3-64 of every header byte before it
//   then per field, in field order, its blocks:
//     null flags      record count bytes, 0 or 1
//     values          integer, date, boolean: record count i32 (booleans 0 or 1)
//                     float: record count IEEE doubles (never NaN)
//                     text: record count {offset u32, length u32} into the field's text
//     text            text fields only: the UTF-8 bytes that the offsets point into
//   each block written as: payload length u64, XXH3-64 of the payload u64, payload.
//   Nothing follows the last block.
//
// A null cell's value is 0 or {0, 0} and carries no meaning. The loader checks every count,
// length and offset against the file's size or the text's before using it, so memory is never
// allocated beyond what the file's size allows, and any damage is refused with a message that
// names the file and the first check that failed.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "store/ColumnStore.h"

namespace tablefile {

// Blocks are the in-memory arrays themselves, so the file is little-endian like the machines
// that read it straight into memory.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(StrRef) == 8 && sizeof(double) == 8 && sizeof(std::int32_t) == 4);

// The first byte is not ASCII and the CR LF, ^Z, LF tail shows line-end conversion, as PNG does.
inline constexpr char kMagic[8] = {'\x89', 'C', 'D', 'T', '\r', '\n', '\x1a', '\n'};
inline constexpr std::uint32_t kVersion = 1;

inline constexpr std::size_t kPrefixSize = 16;        // magic, version, descriptor section length
inline constexpr std::size_t kChecksumSize = 8;       // XXH3-64 after the descriptor section
inline constexpr std::size_t kDescriptorMinSize = 5;  // type, size, name length, then the name
inline constexpr std::size_t kBlockHeaderSize = 16;   // payload length, payload XXH3-64

inline bool IsKnownType(std::uint8_t type) {
  return type >= static_cast<std::uint8_t>(TFieldType::ftString) &&
         type <= static_cast<std::uint8_t>(TFieldType::ftBoolean);
}

// Bytes per record of a column's value block.
inline std::size_t ValueSize(TFieldType type) {
  switch (type) {
    case TFieldType::ftString:
      return sizeof(StrRef);
    case TFieldType::ftFloat:
      return sizeof(double);
    default:
      return sizeof(std::int32_t);
  }
}

template <class T>
T LoadLE(const char* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

template <class T>
void AppendLE(std::string& out, T value) {
  char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  out.append(bytes, sizeof value);
}

}  // namespace tablefile
