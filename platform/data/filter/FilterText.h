#pragma once
// Text operations of the filter evaluator on TextValue: comparison with case mapping, prefix
// and 'like' matching, trim and substring as views. None of them allocates except the two
// Append functions. Case is mapped in ASCII only; positions count UTF-8 characters.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "filter/FilterNodes.h"

namespace filter_text {

// The mapping a compare applies to a value: ignoring case folds everything to upper case.
inline CaseMap Effective(CaseMap map, bool caseInsensitive) {
  return caseInsensitive ? CaseMap::Upper : map;
}

// Upper case in ASCII, for the column scans' inner loops.
inline unsigned char UpperAscii(unsigned char c) {
  return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c);
}

// -1, 0 or 1 comparing byte by byte after mapping.
int Compare(const TextValue& a, const TextValue& b, bool caseInsensitive);
bool Equal(const TextValue& a, const TextValue& b, bool caseInsensitive);
// `prefix` is compared as it stands: the caller gives it upper-cased when ignoring case.
bool StartsWith(const TextValue& text, std::string_view prefix, bool caseInsensitive);
// '%' stands for any run of characters, '_' for exactly one.
bool Like(const TextValue& text, const TextValue& pattern, bool caseInsensitive);

// Without leading and trailing spaces and control characters.
TextValue Trim(const TextValue& text);
// The characters from 1-based `start`, `length` of them or to the end when absent. Characters
// before the first count toward the length, as in SQL.
TextValue Substring(const TextValue& text, std::int64_t start, std::optional<std::int64_t> length);

void Append(std::string& out, const TextValue& text);

// If `pattern` is some text followed by one '%' and has no other wildcard, that text.
std::optional<std::string_view> LikePrefix(std::string_view pattern);

}  // namespace filter_text
