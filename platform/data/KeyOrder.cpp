/*
 * Turns key values into unsigned 64-bit prefixes and compares keys one field at a time. Stored
 * values and search cells go through the same per-type functions, so both land on one scale and
 * can be compared directly. Where the prefix is exact the comparisons use it alone; text is
 * compared whole.
 */
#include "KeyOrder.h"

#include <bit>
#include <cstring>

namespace {

int Sign(std::uint64_t a, std::uint64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

int CompareText(std::string_view a, std::string_view b) {
  const int c = a.compare(b);  // char_traits<char> compares as unsigned char
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string_view StoredText(const Column& column, std::uint32_t row) {
  return column.nulls[row] ? std::string_view() : column.Str(row);
}

}  // namespace

// Flipping the sign bit puts negatives below positives, and the 64-bit + 1 keeps 0 free for null:
// -1 gives 0x80000000 and 0 gives 0x80000001.
std::uint64_t IntPrefix(std::int32_t value) {
  return std::uint64_t{static_cast<std::uint32_t>(value) ^ 0x80000000u} + 1;
}

std::uint64_t FloatPrefix(double value) {
  if (value == 0.0) value = 0.0;  // -0 orders as +0
  const auto bits = std::bit_cast<std::uint64_t>(value);
  // Negatives are complemented so that a larger magnitude sorts lower; the others get the top bit,
  // which puts them above: -1.0 gives 0x400FFFFFFFFFFFFF, 1.0 gives 0xBFF0000000000000.
  const std::uint64_t key = (bits >> 63) ? ~bits : bits | (std::uint64_t{1} << 63);
  return key == 0 ? 1 : key;  // 0 is kept for empty
}

std::uint64_t TextPrefix(std::string_view text) {
  unsigned char bytes[8] = {};
  std::memcpy(bytes, text.data(), text.size() < 8 ? text.size() : 8);
  std::uint64_t key = 0;
  // Shifting the first byte in first makes integer order match byte order on any machine: "ab"
  // becomes 0x6162000000000000.
  for (unsigned char b : bytes) key = (key << 8) | b;
  return key;
}

std::uint64_t StoredPrefix(const Column& column, std::uint32_t row) {
  if (column.nulls[row]) return 0;
  switch (column.type) {
    case TFieldType::ftString: return TextPrefix(column.Str(row));
    case TFieldType::ftFloat: return FloatPrefix(column.floats[row]);
    default: return IntPrefix(column.ints[row]);
  }
}

std::uint64_t CellPrefix(TFieldType type, const Cell& cell) {
  if (cell.null) return 0;
  switch (type) {
    case TFieldType::ftString: return TextPrefix(cell.s);
    case TFieldType::ftFloat: return FloatPrefix(cell.f);
    default: return IntPrefix(cell.i);
  }
}

int CompareStored(const Column& column, std::uint32_t a, std::uint32_t b) {
  if (column.type == TFieldType::ftString)
    return CompareText(StoredText(column, a), StoredText(column, b));
  return Sign(StoredPrefix(column, a), StoredPrefix(column, b));
}

int CompareCellStored(const Column& column, const Cell& cell, std::uint32_t row) {
  if (column.type == TFieldType::ftString)
    return CompareText(cell.null ? std::string_view() : std::string_view(cell.s),
                       StoredText(column, row));
  return Sign(CellPrefix(column.type, cell), StoredPrefix(column, row));
}
