#pragma once
// The order of index keys, and the 16-byte key prefixes that let a sort and a binary search
// decide most comparisons without touching the columns.
//
// Order, per field, ascending: empty (null, and for text also "") before every filled value;
// integers, dates and booleans by value; floats by value with -0 equal to +0 (a NaN, which no
// conversion produces, sorts beyond the infinity of its sign); text by its UTF-8 bytes,
// unsigned, so case-sensitive in code-point order.
//
// Prefixes are monotone: a < b implies Prefix(a) <= Prefix(b), and empty gives {0, 0}. For every
// type but text the prefix is the value itself (`hi`; `lo` is 0). A text's prefix holds, from a
// byte offset, 15 bytes zero-padded (8 in `hi`, 7 in the top of `lo`, big-endian) and in the low
// byte of `lo` its remaining length capped at 15: a text shorter than 15 bytes there is
// identified by its prefix, a longer one needs the full compare (or the prefix from offset 15).
#include <compare>
#include <cstdint>
#include <string_view>

#include "store/ColumnStore.h"
#include "store/FieldValue.h"

struct KeyPrefix {
  std::uint64_t hi = 0;
  std::uint64_t lo = 0;
  friend auto operator<=>(const KeyPrefix&, const KeyPrefix&) = default;
};

inline constexpr std::size_t kTextPrefixBytes = 15;

// The prefix of a non-empty integer, date or boolean (33 bits: 0 is empty) and of a float.
inline std::uint64_t IntKey(std::int32_t value) {
  return std::uint64_t{static_cast<std::uint32_t>(value) ^ 0x80000000u} + 1;
}
std::uint64_t FloatKey(double value);

KeyPrefix StoredPrefix(const Column& column, std::uint32_t row);
KeyPrefix CellPrefix(TFieldType type, const Cell& cell);
// The prefix of text from byte `offset`. REQUIRES: offset <= text.size().
KeyPrefix TextPrefix(std::string_view text, std::size_t offset = 0);
// True when values with this prefix are all equal.
inline bool PrefixIsExact(TFieldType type, const KeyPrefix& prefix) {
  return type != TFieldType::ftString || (prefix.lo & 0xff) < kTextPrefixBytes;
}

// -1, 0 or 1: the order of two stored values, or of a cell against a stored value.
int CompareStored(const Column& column, std::uint32_t a, std::uint32_t b);
int CompareCellStored(const Column& column, const Cell& cell, std::uint32_t row);

// A text cell's value, the empty text for null.
inline std::string_view StoredText(const Column& column, std::uint32_t row) {
  return column.Str(row);
}
