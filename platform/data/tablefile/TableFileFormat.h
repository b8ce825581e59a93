#pragma once
// The table file's format: its layout, and the constants and helpers that its reader and writer
// share.
//
// One file holds one table: its field descriptors and every record, column by column, each
// column's arrays exactly as ColumnStore holds them in memory (ColumnStore.h, TextStore.h), so
// that opening a table is large reads straight into its vectors, made in parallel. All numbers
// are little-endian.
//
//   header:
//     magic           8 bytes  89 'C' 'D' 'T' 0D 0A 1A 0A
//     version         u32      2
//     section length  u32      bytes of the descriptor section that follows
//     descriptor section:
//       field count   u32      at least 1
//       record count  u32
//       per field:    type u8 (TFieldType), size u16 (display width of text, else 0),
//                     name length u16 (at least 1), name (UTF-8 without control characters;
//                     unique ignoring ASCII case),
//                     encoding u8 (0 for integer, float, date and boolean; for text
//                     1 dictionary, 2 heap, 3 fixed width), parameter u32 (dictionary: its
//                     number of values, at least 1; fixed width: the width; else 0)
//     header checksum u64      XXH3-64 of every header byte before it
//   then per field, in field order, its blocks:
//     null bits       ceil(records / 64) u64 words; bit r % 64 of word r / 64 is set when
//                     record r is null; bits past the last record clear
//     integer, date, boolean:
//       values        records i32 (booleans 0 or 1; dates in the years 1 to 9999)
//     float:
//       values        records IEEE doubles, finite
//     text, dictionary:
//       codes         records codes of 1 byte (up to 256 values), 2 (up to 65,536) or 4; a null
//                     record's is 0
//       value offsets values + 1 u32: value v is the bytes [offset v, offset v + 1); the first
//                     offset is 0, the last the length of the value text
//       value text    the values, distinct and in ascending byte order, the first one empty
//     text, heap:
//       offsets       records u32 into the heap
//       heap          each non-null record's value, in record order, back to back: its length
//                     (LEB128, as short as it can be) then its bytes; a record's offset is where
//                     its value begins, a null record's where the next value would
//     text, fixed width:
//       text          records values of `width` bytes each (a null record's are not read)
//   each block written as: payload length u64, checksum u64, payload; the checksum is XXH3-64
//   of the XXH3-64s (u64 each) of the payload's consecutive 1 MiB slices, the last one shorter,
//   so that slices are read and checked in parallel. Nothing follows the last block.
//   Text is valid UTF-8, and no column's text (value text or heap) reaches 4 GiB.
//
// Version 1 files still open: the same header without the encoding and parameter of each
// field, and per field a null flags block (records bytes, 0 or 1), the values block (text:
// records {offset u32, length u32} into the field's text) and, for text, the text block; one
// XXH3-64 of the whole payload for each block. Text from them is given the encoding that fits
// it when it is read.
//
// A null cell's value is 0 or the empty text and carries no meaning. The reader checks every
// count, length and offset against the file's size or the text's before using it, so memory is
// never allocated beyond what the file's size allows, and any damage is refused with a message
// that names the file and the first check that failed.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "store/ColumnStore.h"
#include "store/FieldValue.h"

namespace tablefile {

// Blocks are the in-memory arrays themselves, so the file is little-endian like the machines
// that read it straight into memory.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(double) == 8 && sizeof(std::int32_t) == 4);

// The first byte is not ASCII and the CR LF, ^Z, LF tail shows line-end conversion, as PNG does.
inline constexpr char kMagic[8] = {'\x89', 'C', 'D', 'T', '\r', '\n', '\x1a', '\n'};
inline constexpr std::uint32_t kVersion = 2;
inline constexpr std::uint32_t kFirstVersion = 1;

inline constexpr std::size_t kPrefixSize = 16;        // magic, version, descriptor section length
inline constexpr std::size_t kChecksumSize = 8;       // XXH3-64 after the descriptor section
inline constexpr std::size_t kDescriptorMinSize = 5;  // type, size, name length, then the name
inline constexpr std::size_t kEncodingSize = 5;       // version 2: encoding u8, parameter u32
inline constexpr std::size_t kBlockHeaderSize = 16;   // payload length, payload checksum
inline constexpr std::size_t kSliceSize = std::size_t{1} << 20;

// The descriptor's encoding byte.
inline constexpr std::uint8_t kPlainValues = 0;

// Cells no table may hold, which the reader refuses in a file and the writer will not write:
// a boolean other than 0 or 1, a date outside the years 1 to 9999, a float that is not finite.
// Without a branch, as the checks run over whole columns.
inline bool UnsoundBoolean(const Column& column, std::uint32_t row) {
  return (column.ints[row] & ~1) != 0;
}
inline bool UnsoundDate(const Column& column, std::uint32_t row) {
  const std::int32_t day = column.ints[row];
  return (!column.IsNull(row)) & ((day < kFirstDay) | (day > kLastDay));
}
inline bool UnsoundFloat(const Column& column, std::uint32_t row) {
  return !std::isfinite(column.floats[row]);
}

inline bool IsKnownType(std::uint8_t type) {
  return type >= static_cast<std::uint8_t>(TFieldType::ftString) &&
         type <= static_cast<std::uint8_t>(TFieldType::ftBoolean);
}

// Bytes per record of a number column's values block.
inline std::size_t ValueSize(TFieldType type) {
  return type == TFieldType::ftFloat ? sizeof(double) : sizeof(std::int32_t);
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

std::size_t SliceCount(std::uint64_t length);

// A field name with its control characters written as \xNN, for messages.
std::string EscapedName(std::string_view name);
// What makes a field name unfit for a table file ("has no name", ...), or empty when it is fit.
std::string NameProblem(std::string_view name);
// A block's checksum from the XXH3-64s of its slices.
std::uint64_t CombineSliceSums(const std::uint64_t* sums, std::size_t count);

}  // namespace tablefile
