#pragma once
// UTF-8 checks for text read from outside: the engine holds text as UTF-8 and counts widths in
// characters.
#include <cstddef>
#include <string_view>

// The offset of the first byte that does not belong to a well-formed UTF-8 character (overlong
// forms, surrogates and code points past U+10FFFF included), or npos when all of `text` is valid.
// A NUL byte counts as invalid: it is what text in a 16-bit encoding shows.
std::size_t FindInvalidUtf8(std::string_view text);

// Characters in valid UTF-8 text.
std::size_t Utf8Length(std::string_view text);
