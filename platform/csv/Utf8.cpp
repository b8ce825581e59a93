/*
 * Finds the first bad byte of a text and counts characters by leaving out continuation bytes,
 * those of the form 10xxxxxx.
 */
#include "Utf8.h"

#include <algorithm>
#include <cstdint>

#include "Utf8Check.h"  // the runtime's check, which allows NUL

std::size_t FindInvalidUtf8(std::string_view text) {
  // npos is the largest size, so the min yields it only when both searches find nothing.
  return std::min(text.find('\0'), FindMalformedUtf8(text));
}

std::size_t Utf8Length(std::string_view text) {
  std::size_t characters = 0;
  for (char c : text) characters += (static_cast<std::uint8_t>(c) & 0xC0) != 0x80;
  return characters;
}
