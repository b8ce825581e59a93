#pragma once
// UTF-8 well-formedness: the text the engine holds and the table file stores is UTF-8.
#include <cstddef>
#include <string_view>

// The length of the well-formed character starting at `at` (1 to 4), or 0 when none starts
// there. REQUIRES: at < text.size().
std::size_t Utf8CharLength(std::string_view text, std::size_t at);

// The offset of the first byte that does not belong to a well-formed UTF-8 character (overlong
// forms, surrogates and code points past U+10FFFF included), or npos when all of `text` is valid.
std::size_t FindMalformedUtf8(std::string_view text);

inline bool IsValidUtf8(std::string_view text) {
  return FindMalformedUtf8(text) == std::string_view::npos;
}

// True when `at` is the first byte of a character (or the end): not a continuation byte.
inline bool AtCharacterStart(std::string_view text, std::size_t at) {
  return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}
