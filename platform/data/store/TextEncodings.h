#pragma once
// Re-encoding a text column: what each encoding would take, and rebuilding the column in
// another. A rebuild reads the values through Column::Str and leaves the null bits as they are.
#include <cstdint>
#include <functional>
#include <string_view>

#include "store/Column.h"

// The most text a column may hold, so that 4-byte offsets reach every byte.
inline constexpr std::uint64_t kMaxTextBytes = 0xFFFFFFFFu;

// A pristine heap; false, with the column unchanged, when its text would pass kMaxTextBytes.
bool EncodeAsHeap(Column& column, std::uint32_t rows);
// The same of the values valueOf gives for the rows the column's null bits leave non-null.
bool EncodeAsHeap(Column& column, std::uint32_t rows,
                  const std::function<std::string_view(std::uint32_t)>& valueOf);
// REQUIRES: every non-null value is `width` bytes long.
void EncodeAsFixed(Column& column, std::uint32_t rows, std::uint32_t width);
// An in-order dictionary of the values the cells hold (and the empty text).
void EncodeAsDictionary(Column& column, std::uint32_t rows);
// Re-encodes the column in the smallest of the three encodings that fit its values, a dictionary
// where it is no larger than the others.
void ChooseEncoding(Column& column, std::uint32_t rows);
