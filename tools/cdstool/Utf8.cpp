#include "Utf8.h"

#include <cstdint>

std::size_t FindInvalidUtf8(std::string_view text) {
  const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(text[at]); };
  std::size_t at = 0;
  while (at < text.size()) {
    const std::uint8_t lead = byte(at);
    if (lead >= 0x01 && lead < 0x80) {
      ++at;
      continue;
    }
    // The range of the second byte narrows for E0, ED, F0 and F4, which rules out overlong forms,
    // surrogates and code points past U+10FFFF (the Unicode Standard's table 3-7).
    std::size_t length;
    std::uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return at;
    }
    if (text.size() - at < length || byte(at + 1) < low || byte(at + 1) > high) return at;
    for (std::size_t next = 2; next < length; ++next)
      if ((byte(at + next) & 0xC0) != 0x80) return at;
    at += length;
  }
  return std::string_view::npos;
}

std::size_t Utf8Length(std::string_view text) {
  std::size_t characters = 0;
  for (char c : text) characters += (static_cast<std::uint8_t>(c) & 0xC0) != 0x80;
  return characters;
}
