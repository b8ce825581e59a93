#include "filter/FilterText.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace filter_text {
namespace {

using CaseTable = std::array<unsigned char, 256>;

constexpr CaseTable MakeTable(CaseMap map) {
  CaseTable table{};
  for (int c = 0; c < 256; ++c) {
    int mapped = c;
    if (map == CaseMap::Upper && c >= 'a' && c <= 'z') mapped = c - 32;
    if (map == CaseMap::Lower && c >= 'A' && c <= 'Z') mapped = c + 32;
    table[static_cast<std::size_t>(c)] = static_cast<unsigned char>(mapped);
  }
  return table;
}

constexpr std::array<CaseTable, 3> kTables = {MakeTable(CaseMap::None), MakeTable(CaseMap::Upper),
                                              MakeTable(CaseMap::Lower)};

const CaseTable& TableFor(CaseMap map) { return kTables[static_cast<std::size_t>(map)]; }

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The byte offset just past the character starting at `at`.
std::size_t NextChar(std::string_view text, std::size_t at) {
  ++at;
  while (at < text.size() && IsContinuation(text[at])) ++at;
  return at;
}

// The byte offset of 0-based character `index`, or text.size() when there are fewer.
std::size_t CharOffset(std::string_view text, std::int64_t index) {
  std::size_t at = 0;
  for (std::int64_t i = 0; i < index && at < text.size(); ++i) at = NextChar(text, at);
  return at;
}

}  // namespace

int Compare(const TextValue& a, const TextValue& b, bool caseInsensitive) {
  const CaseTable& mapA = TableFor(Effective(a.map, caseInsensitive));
  const CaseTable& mapB = TableFor(Effective(b.map, caseInsensitive));
  const std::size_t n = std::min(a.text.size(), b.text.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char ca = mapA[static_cast<unsigned char>(a.text[i])];
    const unsigned char cb = mapB[static_cast<unsigned char>(b.text[i])];
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.text.size() == b.text.size()) return 0;
  return a.text.size() < b.text.size() ? -1 : 1;
}

bool Equal(const TextValue& a, const TextValue& b, bool caseInsensitive) {
  return a.text.size() == b.text.size() && Compare(a, b, caseInsensitive) == 0;
}

bool StartsWith(const TextValue& text, std::string_view prefix, bool caseInsensitive) {
  if (text.text.size() < prefix.size()) return false;
  const CaseMap map = Effective(text.map, caseInsensitive);
  if (map == CaseMap::None)
    return prefix.empty() || std::memcmp(text.text.data(), prefix.data(), prefix.size()) == 0;
  const CaseTable& table = TableFor(map);
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (table[static_cast<unsigned char>(text.text[i])] != static_cast<unsigned char>(prefix[i]))
      return false;
  return true;
}

bool Like(const TextValue& text, const TextValue& pattern, bool caseInsensitive) {
  const CaseTable& mapText = TableFor(Effective(text.map, caseInsensitive));
  const CaseTable& mapPattern = TableFor(Effective(pattern.map, caseInsensitive));
  const std::string_view s = text.text;
  const std::string_view p = pattern.text;
  constexpr std::size_t kNone = std::string_view::npos;
  // Greedy match with backtracking to the last '%': linear space, no recursion.
  std::size_t si = 0, pi = 0, starPattern = kNone, starText = 0;
  while (si < s.size()) {
    if (pi < p.size() && p[pi] == '%') {
      starPattern = ++pi;
      starText = si;
    } else if (pi < p.size() && p[pi] == '_') {
      si = NextChar(s, si);
      ++pi;
    } else if (pi < p.size() && mapPattern[static_cast<unsigned char>(p[pi])] ==
                                    mapText[static_cast<unsigned char>(s[si])]) {
      ++si;
      ++pi;
    } else if (starPattern != kNone) {
      pi = starPattern;
      si = starText = NextChar(s, starText);
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '%') ++pi;
  return pi == p.size();
}

TextValue Trim(const TextValue& text) {
  std::string_view s = text.text;
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32) s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.remove_suffix(1);
  return TextValue{s, text.map};
}

TextValue Substring(const TextValue& text, std::int64_t start, std::optional<std::int64_t> length) {
  // Character range [first, last) counted from 0.
  std::int64_t first = start - 1;
  std::int64_t last = length ? first + std::max<std::int64_t>(*length, 0) : INT64_MAX;
  first = std::max<std::int64_t>(first, 0);
  if (last <= first) return TextValue{std::string_view(), text.map};
  const std::size_t begin = CharOffset(text.text, first);
  const std::size_t end =
      length ? begin + CharOffset(text.text.substr(begin), last - first) : text.text.size();
  return TextValue{text.text.substr(begin, end - begin), text.map};
}

void Append(std::string& out, const TextValue& text) {
  const CaseTable& table = TableFor(text.map);
  for (char c : text.text) out += static_cast<char>(table[static_cast<unsigned char>(c)]);
}

std::optional<std::string_view> LikePrefix(std::string_view pattern) {
  if (pattern.empty() || pattern.back() != '%') return std::nullopt;
  const std::string_view head = pattern.substr(0, pattern.size() - 1);
  if (head.find_first_of("%_") != std::string_view::npos) return std::nullopt;
  return head;
}

}  // namespace filter_text
