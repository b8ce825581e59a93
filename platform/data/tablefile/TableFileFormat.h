#pragma once
// The table file's format: its layout, and the constants and helpers that its reader and writer
// share.
//
// One file holds one table: its field descriptors and every record, column by column, each
// column's arrays exactly as ColumnStore holds them in memory (ColumnStore.h, TextStore.h) once
// decoded, so that opening a table is large reads and decodes straight into its vectors, made in
// parallel. All numbers are little-endian.
//
// Version 3, the one written: a base, the table as a full write left it, then a log of change
// records, each appended by a close that changed a small part of the table, and two header
// slots that say how much of it is committed.
//
//   prefix page     bytes 0 to 4095: magic (8 bytes: 89 'C' 'D' 'T' 0D 0A 1A 0A), version u32 3,
//                   zero bytes; never written again
//   header slot 1   bytes 4096 to 8191, and
//   header slot 2   bytes 8192 to 12287, each at the start of its own page:
//     generation    u64  from 1; a slot never written is zero bytes
//     base end      u64  where the base ends and the log begins
//     committed end u64  where the last committed change record ends (the base end without one)
//     records       u64  the committed change records
//     checksum      u64  XXH3-64 of the 32 bytes before it
//                   then zero bytes to the end of the page.
//     The file holds the state of the valid slot (its checksum right, its generation above 0)
//     with the higher generation. A commit writes the next generation into the other slot (slot 1
//     holds the odd generations, slot 2 the even ones), so a slot torn by a crash is invalid and
//     leaves the state before the commit.
//   base            from byte 12288 to the base end:
//     section length u32, the descriptor section (as version 2 has it, below), header checksum
//     u64 (XXH3-64 of the section length and the section), then per field its blocks, as version
//     2 lays them out, each as
//       length      u64  of its payload, decoded
//       checksum    u64  XXH3-64 of the XXH3-64s of the decoded payload's 1 MiB slices
//       slice table per slice: codec u8, stored length u32
//       the slices, stored back to back (codecs below)
//   log             from the base end to the committed end: change records back to back, each
//     stored length u64, length u64 (decoded), number u64 (1 for the first after the base, then
//     one more each), checksum u64 (XXH3-64 of the 24 bytes before it and of the stored bytes),
//     then the record, stored as one zstd frame when the stored length is below the length (a
//     writer compresses records of 64 KiB and more) and as it is otherwise. Decoded:
//       records before u32  the table's records before it (the base's, and those inserted by
//                           the records before it, deleted or not)
//       deleted     u32 count, then the deleted records' numbers (u32, from 0, ascending)
//       changed     u32 count, then the changed records' numbers (u32, from 0, ascending)
//       inserted    u32 count; the inserted records take the numbers that follow `records
//                   before`, in order
//       then per field, over the changed records and then the inserted ones (n cells): null
//       bits, ceil(n / 8) bytes, bit i % 8 of byte i / 8 set when cell i is null (bits past the
//       last clear); then each non-null cell's value, i32 (integer, date, boolean), f64 (float)
//       or its length (LEB128, as short as it can be) and UTF-8 bytes (text).
//     A change record names only records that exist and are not deleted, never one twice.
//   Bytes past the committed end are what a writer left that stopped before its commit: readers
//   ignore them and never write, and the next writer, holding the lock, cuts them off before it
//   appends. Nothing before the committed end is ever written again; a file whose log would pass
//   a quarter of its base, or whose changes touch most records, is written whole instead.
//
// Slice codecs: each slice of a block (its 1 MiB of payload, the last one shorter) is stored
// the way that makes it smallest of those its block allows:
//   0 stored   the payload as it is
//   1 zstd     one zstd frame of the payload (null bits, text, floats that are not decimals)
//   2 packed   integers of the block's width (values: i32; codes: u8, u16 or u32; offsets: u32):
//              reference i64, bits u8 (0 to 32), deltas u8 (0 or 1), then a difference of `bits`
//              bits a value, packed from the lowest bit of the first byte up. Each value is the
//              reference plus its difference, or with deltas the value before it (the reference,
//              for the first) plus its difference.
//   3 decimal  floats that are decimal fractions: reference i64, bits u8 (0 to 64), exponent u8
//              (0 to 22), then the differences packed as above; each float is (reference plus
//              its difference, as i64) / 10^exponent.
//   A slice that decodes to anything but its length of payload, a value that does not fit its
//   width included, is damaged.
//
// Version 2, still read:
//   header:
//     magic           8 bytes, as above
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
// it when it is read. Files of versions 1 and 2 are written as version 3 at their next write.
//
// A null cell's value is 0 or the empty text and carries no meaning. The reader checks every
// count, length and offset against the file's size or the text's before using it, so memory is
// never allocated beyond what the file's size allows, decoded (and never beyond the machine's
// memory), and any damage is refused with a message that names the file and the first check
// that failed.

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
inline constexpr std::uint32_t kVersion = 3;
inline constexpr std::uint32_t kFirstVersion = 1;

inline constexpr std::size_t kPrefixSize = 16;  // magic, version, descriptor section length
inline constexpr std::size_t kPageSize = 4096;
inline constexpr std::uint64_t kSlotAt[2] = {kPageSize, 2 * kPageSize};
inline constexpr std::size_t kSlotSize = 40;  // generation, ends, records, checksum
inline constexpr std::uint64_t kBaseAt = 3 * kPageSize;
inline constexpr std::size_t kSliceEntrySize = 5;     // version 3: codec u8, stored length u32
inline constexpr std::size_t kRecordHeaderSize = 32;  // stored length, length, number, checksum
inline constexpr std::size_t kCompressRecordsFrom = 64 << 10;  // a change record of this size
inline constexpr std::size_t kChecksumSize = 8;       // XXH3-64 after the descriptor section
inline constexpr std::size_t kDescriptorMinSize = 5;  // type, size, name length, then the name
inline constexpr std::size_t kEncodingSize = 5;       // from version 2: encoding, parameter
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
