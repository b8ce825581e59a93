#pragma once
// Errors of the filter-expression language at a place in its text. Each message made here reads
// "Filter expression: <what> at position <n>", n counted in characters from 1.
#include <cstddef>
#include <string>
#include <string_view>

// The 1-based character position of byte `offset` in UTF-8 `text`.
std::size_t CharacterPosition(std::string_view text, std::size_t offset);

// Throws EDBClient with the message above for the byte `offset` of `text`.
[[noreturn]] void ThrowFilterError(std::string_view text, std::size_t offset,
                                   const std::string& what);
