#include "index/KeyOrder.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

int Sign(std::uint64_t a, std::uint64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

int CompareText(std::string_view a, std::string_view b) {
  const int c = a.compare(b);  // char_traits<char> compares as unsigned char
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::uint64_t ValuePrefix(const Column& column, std::uint32_t row) {
  return column.type == TFieldType::ftFloat ? FloatKey(column.floats[row])
                                            : IntKey(column.ints[row]);
}

}  // namespace

std::uint64_t FloatKey(double value) {
  if (value == 0.0) value = 0.0;  // -0 orders as +0
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const std::uint64_t key = (bits >> 63) ? ~bits : bits | (std::uint64_t{1} << 63);
  return key == 0 ? 1 : key;  // 0 is kept for empty
}

namespace {

// Up to 8 bytes as the high bytes of a big-endian number. Fixed-size loads only: a copy of a
// variable length followed by a wide load would stall on store forwarding.
std::uint64_t HighBytes(const char* bytes, std::size_t n) {
  if (n == 8) {
    std::uint64_t value;
    std::memcpy(&value, bytes, 8);
    return std::endian::native == std::endian::little ? __builtin_bswap64(value) : value;
  }
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < n; ++i)
    value |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (56 - 8 * i);
  return value;
}

}  // namespace

KeyPrefix TextPrefix(std::string_view text, std::size_t offset) {
  const std::size_t n = std::min(text.size() - offset, kTextPrefixBytes);
  const char* bytes = text.data() + offset;
  const std::uint64_t hi = HighBytes(bytes, std::min<std::size_t>(n, 8));
  // At most 7 bytes go into lo, which leaves its low byte for the length.
  const std::uint64_t lo = n > 8 ? HighBytes(bytes + 8, n - 8) : 0;
  return KeyPrefix{hi, lo | n};
}

KeyPrefix StoredPrefix(const Column& column, std::uint32_t row) {
  if (column.IsNull(row)) return KeyPrefix{};
  if (column.type == TFieldType::ftString) return TextPrefix(column.Str(row));
  return KeyPrefix{ValuePrefix(column, row), 0};
}

KeyPrefix CellPrefix(TFieldType type, const Cell& cell) {
  if (cell.null) return KeyPrefix{};
  switch (type) {
    case TFieldType::ftString:
      return TextPrefix(cell.s);
    case TFieldType::ftFloat:
      return KeyPrefix{FloatKey(cell.f), 0};
    default:
      return KeyPrefix{IntKey(cell.i), 0};
  }
}

int CompareStored(const Column& column, std::uint32_t a, std::uint32_t b) {
  if (column.type == TFieldType::ftString) {
    const TextStore& text = column.text;
    if (text.encoding == TextEncoding::kDictionary) {
      // Null cells hold code 0, the empty text, whose rank is 0: empty before every value.
      const std::uint32_t* ranks = text.dict.Ranks();
      const std::uint32_t ra = ranks[text.Code(a)], rb = ranks[text.Code(b)];
      return ra < rb ? -1 : (ra > rb ? 1 : 0);
    }
    return CompareText(StoredText(column, a), StoredText(column, b));
  }
  return Sign(StoredPrefix(column, a).hi, StoredPrefix(column, b).hi);
}

int CompareCellStored(const Column& column, const Cell& cell, std::uint32_t row) {
  if (column.type == TFieldType::ftString)
    return CompareText(cell.null ? std::string_view() : std::string_view(cell.s),
                       StoredText(column, row));
  return Sign(CellPrefix(column.type, cell).hi, StoredPrefix(column, row).hi);
}
