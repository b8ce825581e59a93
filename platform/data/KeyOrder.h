#pragma once
// The order of index keys, and the 8-byte key prefixes that let a sort and a binary search
// decide most comparisons without touching the columns.
//
// Order, per field, ascending: empty (null, and for text also "") before every filled value;
// integers, dates and booleans by value; floats by value with -0 equal to +0 (a NaN, which no
// conversion produces, sorts beyond the infinity of its sign); text by its UTF-8 bytes,
// unsigned, so case-sensitive in code-point order.
//
// Prefixes are monotone: a < b implies Prefix(a) <= Prefix(b), and empty gives 0. For every
// type but text the prefix is exact (equal prefixes mean equal values); for text it holds the
// first 8 bytes big-endian, zero-padded, so equal prefixes need the full compare.
#include <cstdint>

#include "ColumnStore.h"
#include "FieldValue.h"

std::uint64_t StoredPrefix(const Column& column, std::uint32_t row);
std::uint64_t CellPrefix(TFieldType type, const Cell& cell);
inline bool PrefixIsExact(TFieldType type) { return type != TFieldType::ftString; }

// -1, 0 or 1: the order of two stored values, or of a cell against a stored value.
int CompareStored(const Column& column, std::uint32_t a, std::uint32_t b);
int CompareCellStored(const Column& column, const Cell& cell, std::uint32_t row);

// The prefix pieces, shared with the index sort.
std::uint64_t IntPrefix(std::int32_t value);
std::uint64_t FloatPrefix(double value);
std::uint64_t TextPrefix(std::string_view text);
