/*
 * Checks single heap entries read from a byte range, and manages the code array of a dictionary
 * column. The codes live in one of three vectors, chosen by codeWidth, so a caller has to widen
 * them before storing a code that the current width cannot hold.
 */
#include "store/TextStore.h"

bool ReadHeapEntry(const char* at, const char* end, std::string_view& value,
                   std::size_t& entrySize) {
  std::uint64_t length = 0;
  std::size_t prefix = 0;
  for (int shift = 0;; shift += 7) {
    // The end is tested before each byte is read. `length` has 64 bits because five groups of 7
    // bits can carry 35.
    if (at + prefix == end || prefix == kMaxLengthPrefix) return false;
    const auto byte = static_cast<unsigned char>(at[prefix++]);
    length |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
    if (byte < 0x80) break;
  }
  // One way to write each length: no prefix longer than it needs, and 32 bits at most.
  if (length > 0xFFFFFFFFu || prefix != LengthPrefixSize(static_cast<std::uint32_t>(length)))
    return false;
  // Compares with the bytes left rather than forming at + prefix + length, which could point past
  // the buffer.
  if (length > static_cast<std::uint64_t>(end - at) - prefix) return false;
  value = std::string_view(at + prefix, static_cast<std::size_t>(length));
  entrySize = prefix + static_cast<std::size_t>(length);
  return true;
}

void TextStore::WidenCodes(std::uint8_t width, std::size_t capacity) {
  if (width == codeWidth) return;
  const std::size_t rows = codeWidth == 1 ? codes8.size() : codes16.size();
  if (width == 2) {
    codes16.reserve(capacity);
    codes16.resize(rows);
    for (std::size_t row = 0; row < rows; ++row) codes16[row] = codes8[row];
  } else {
    codes32.reserve(capacity);
    codes32.resize(rows);
    for (std::size_t row = 0; row < rows; ++row)
      codes32[row] = codeWidth == 1 ? codes8[row] : codes16[row];
  }
  codes8 = {};
  if (width == 4) codes16 = {};
  // Changed last, as the copying above still goes by the old width.
  codeWidth = width;
}

// Codes added by growing are left unwritten, so each must be set before it is read.
void TextStore::ResizeCodes(std::uint32_t rows) {
  switch (codeWidth) {
    case 1:
      codes8.resize(rows);
      break;
    case 2:
      codes16.resize(rows);
      break;
    default:
      codes32.resize(rows);
      break;
  }
}

void TextStore::ReserveCodes(std::uint32_t rows) {
  switch (codeWidth) {
    case 1:
      codes8.reserve(rows);
      break;
    case 2:
      codes16.reserve(rows);
      break;
    default:
      codes32.reserve(rows);
      break;
  }
}

// The casts drop high bits: at width 1, code 256 would be stored as 0, the empty text.
void TextStore::AppendCode(std::uint32_t code) {
  switch (codeWidth) {
    case 1:
      codes8.push_back(static_cast<std::uint8_t>(code));
      break;
    case 2:
      codes16.push_back(static_cast<std::uint16_t>(code));
      break;
    default:
      codes32.push_back(code);
      break;
  }
}
