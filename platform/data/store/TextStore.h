#pragma once
// TextStore: the values of one text column, in the encoding that fits them.
//
//   dictionary  a code a row into a Dictionary (Dictionary.h), in the narrowest of 1, 2 or 4
//               bytes that holds every code; null cells hold code 0, the empty text.
//   heap        a 4-byte offset a row into one byte heap, where each value is its length (LEB128)
//               followed by its bytes. The offset of a null cell is not read.
//   fixed       every non-null value has the same length `width`; row r's value is the `width`
//               bytes at r * width. The bytes of a null cell are not read.
//
// A heap is "pristine" while it is laid out as the table file holds it: the values of the
// non-null rows back to back in row order and nothing else, each offset where its row's value
// begins (a null row's where the next value would). Rewriting a cell appends its value instead,
// and the writer lays the heap out again.
#include <cstdint>
#include <string_view>

#include "store/Dictionary.h"
#include "store/PodVector.h"

enum class TextEncoding : std::uint8_t { kDictionary = 1, kHeap = 2, kFixed = 3 };

// The bytes of a LEB128 length prefix.
inline std::size_t LengthPrefixSize(std::uint32_t length) {
  std::size_t size = 1;
  while (length >= 0x80) {
    length >>= 7;
    ++size;
  }
  return size;
}
inline constexpr std::size_t kMaxLengthPrefix = 5;

// Writes the prefix of `length` at `out` and returns its size.
inline std::size_t PutLengthPrefix(char* out, std::uint32_t length) {
  std::size_t size = 0;
  while (length >= 0x80) {
    out[size++] = static_cast<char>((length & 0x7f) | 0x80);
    length >>= 7;
  }
  out[size++] = static_cast<char>(length);
  return size;
}

// The heap value starting at `at`, and the size of the whole entry. REQUIRES: a well-formed entry
// (every heap the store holds is one; the loader checks a file's with ReadHeapEntry).
inline std::string_view HeapValue(const char* at, std::size_t* entrySize = nullptr) {
  std::uint32_t length = static_cast<unsigned char>(at[0]);
  std::size_t prefix = 1;
  if (length >= 0x80) {
    length &= 0x7f;
    for (int shift = 7;; shift += 7) {
      const auto byte = static_cast<unsigned char>(at[prefix++]);
      length |= static_cast<std::uint32_t>(byte & 0x7f) << shift;
      if (byte < 0x80) break;
    }
  }
  if (entrySize) *entrySize = prefix + length;
  return std::string_view(at + prefix, length);
}

// The entry at `at`, which must end by `end`: false for a prefix that runs past it, is longer
// than a 32-bit length needs, or has a length that does not fit before `end`.
bool ReadHeapEntry(const char* at, const char* end, std::string_view& value,
                   std::size_t& entrySize);

struct TextStore {
  TextEncoding encoding = TextEncoding::kDictionary;

  std::uint8_t codeWidth = 1;  // dictionary: the vector of that width holds the codes
  PodVector<std::uint8_t> codes8;
  PodVector<std::uint16_t> codes16;
  PodVector<std::uint32_t> codes32;
  Dictionary dict;

  PodVector<std::uint32_t> offsets;  // heap
  PodVector<char> bytes;             // heap, fixed
  std::uint32_t width = 0;           // fixed
  bool pristine = true;              // heap

  // The narrowest code width that holds `values` codes.
  static std::uint8_t WidthFor(std::uint64_t values) {
    return values <= 0x100 ? 1 : values <= 0x10000 ? 2 : 4;
  }

  std::uint32_t Code(std::uint32_t row) const {
    switch (codeWidth) {
      case 1:
        return codes8[row];
      case 2:
        return codes16[row];
      default:
        return codes32[row];
    }
  }
  // Calls f with the code array, typed by width, and returns what it returns.
  template <class F>
  decltype(auto) WithCodes(F&& f) const {
    switch (codeWidth) {
      case 1:
        return f(codes8.data());
      case 2:
        return f(codes16.data());
      default:
        return f(codes32.data());
    }
  }
  void* CodeData() {
    switch (codeWidth) {
      case 1:
        return codes8.data();
      case 2:
        return codes16.data();
      default:
        return codes32.data();
    }
  }
  void SetCode(std::uint32_t row, std::uint32_t code) {
    switch (codeWidth) {
      case 1:
        codes8[row] = static_cast<std::uint8_t>(code);
        break;
      case 2:
        codes16[row] = static_cast<std::uint16_t>(code);
        break;
      default:
        codes32[row] = code;
        break;
    }
  }
  // Makes the codes `width` bytes wide, with room for `capacity` of them. REQUIRES: width >=
  // codeWidth.
  void WidenCodes(std::uint8_t width, std::size_t capacity = 0);
  // Makes room for `rows` codes of the current width.
  void ResizeCodes(std::uint32_t rows);
  // Makes room for `rows` codes of the current width to come, leaving the codes as they are.
  void ReserveCodes(std::uint32_t rows);
  void AppendCode(std::uint32_t code);

  // The heap and fixed bytes of the value at `row` of a non-null cell.
  std::string_view HeapOrFixedValue(std::uint32_t row) const {
    if (encoding == TextEncoding::kFixed)
      return std::string_view(bytes.data() + std::size_t{row} * width, width);
    return HeapValue(bytes.data() + offsets[row]);
  }
};
