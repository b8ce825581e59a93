#include "filter/FilterText.h"

#include <algorithm>
#include <cstring>

namespace filter_text {
namespace {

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

bool Plain(const TextValue& value, bool caseInsensitive) {
  return value.map == CaseMap::None && !caseInsensitive;
}

// The byte as it stands, or an ASCII byte as mapped and folded.
struct SameByte {
  char operator()(char c) const { return c; }
};
struct AsciiByte {
  CaseMap map;
  bool fold;
  char operator()(char c) const { return AsciiForm(c, map, fold); }
};

// 'like' on bytes, each read through its side's Form: greedy, backtracking to the last '%', in
// linear space.
template <class TextForm, class PatternForm>
bool LikeBytes(std::string_view s, std::string_view p, TextForm textForm, PatternForm patternForm) {
  constexpr std::size_t kNone = std::string_view::npos;
  std::size_t si = 0, pi = 0, starPattern = kNone, starText = 0;
  while (si < s.size()) {
    if (pi < p.size() && p[pi] == '%') {
      while (pi < p.size() && p[pi] == '%') ++pi;
      starPattern = pi;
      starText = si;
    } else if (pi < p.size() && p[pi] == '_') {
      si = NextChar(s, si);
      ++pi;
    } else if (pi < p.size() && patternForm(p[pi]) == textForm(s[si])) {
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

// The characters of a text's form one code point at a time (an invalid byte is one unit of its
// own, kept apart from every code point), knowing where each character of the text begins.
class FormUnits {
 public:
  FormUnits(std::string_view text, CaseMap map, bool fold) : text_(text), map_(map), fold_(fold) {}

  bool AtEnd() const { return index_ == count_ && at_ >= text_.size(); }
  // Whether the next unit begins a character of the text.
  bool AtCharStart() const { return index_ == count_; }
  // REQUIRES: !AtEnd().
  char32_t Next() {
    if (index_ == count_) Load();
    return units_[index_++];
  }
  // Steps over one whole character of the text. REQUIRES: !AtEnd() and AtCharStart().
  void SkipChar() {
    Load();
    index_ = count_;
  }

 private:
  static constexpr char32_t kInvalidByte = 0x80000000;

  void Load() {
    index_ = 0;
    const char first = text_[at_];
    if (IsAsciiByte(first)) {
      ++at_;
      units_[0] = static_cast<unsigned char>(AsciiForm(first, map_, fold_));
      count_ = 1;
      return;
    }
    const TextChar c = DecodeChar(text_, at_);
    at_ += c.length;
    if (!c.valid) {
      units_[0] = kInvalidByte | c.code;
      count_ = 1;
      return;
    }
    const char32_t mapped = MapChar(c.code, map_);
    if (fold_) {
      count_ = static_cast<std::uint8_t>(FoldChar(mapped, units_));
    } else {
      units_[0] = mapped;
      count_ = 1;
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
  CaseMap map_;
  bool fold_;
  char32_t units_[kMaxFoldedChars] = {};
  std::uint8_t count_ = 0, index_ = 0;
};

// 'like' on the forms of two texts, as LikeBytes but by unit; '_' takes one whole character of
// the text, and only from where one begins.
bool LikeForms(FormUnits s, FormUnits p) {
  std::optional<FormUnits> starPattern;
  FormUnits starText = s;
  while (!s.AtEnd()) {
    if (!p.AtEnd()) {
      FormUnits afterPattern = p;
      const char32_t unit = afterPattern.Next();
      if (unit == '%') {
        p = afterPattern;
        for (FormUnits more = p; !more.AtEnd() && more.Next() == '%';) p = more;
        starPattern = p;
        starText = s;
        continue;
      }
      if (unit == '_') {
        if (s.AtCharStart()) {
          s.SkipChar();
          p = afterPattern;
          continue;
        }
      } else {
        FormUnits afterText = s;
        if (afterText.Next() == unit) {
          s = afterText;
          p = afterPattern;
          continue;
        }
      }
    }
    if (!starPattern) return false;
    p = *starPattern;
    starText.Next();
    s = starText;
  }
  while (!p.AtEnd())
    if (p.Next() != '%') return false;
  return true;
}

}  // namespace

int Compare(const TextValue& a, const TextValue& b, bool caseInsensitive) {
  if (Plain(a, caseInsensitive) && Plain(b, caseInsensitive)) {
    const int order = a.text.compare(b.text);  // char_traits<char> compares as unsigned char
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
  }
  return CompareForms(a.text, a.map, b.text, b.map, caseInsensitive);
}

bool Equal(const TextValue& a, const TextValue& b, bool caseInsensitive) {
  if (Plain(a, caseInsensitive) && Plain(b, caseInsensitive)) return a.text == b.text;
  return CompareForms(a.text, a.map, b.text, b.map, caseInsensitive) == 0;
}

bool StartsWith(const TextValue& text, std::string_view prefix, bool caseInsensitive) {
  if (Plain(text, caseInsensitive))
    return text.text.size() >= prefix.size() &&
           (prefix.empty() || std::memcmp(text.text.data(), prefix.data(), prefix.size()) == 0);
  return FormStartsWith(text.text, text.map, caseInsensitive, prefix);
}

bool Like(const TextValue& text, const TextValue& pattern, bool caseInsensitive) {
  if (Plain(text, caseInsensitive) && Plain(pattern, caseInsensitive))
    return LikeBytes(text.text, pattern.text, SameByte{}, SameByte{});
  // ASCII maps and folds byte for byte.
  if (IsAscii(text.text) && IsAscii(pattern.text))
    return LikeBytes(text.text, pattern.text, AsciiByte{text.map, caseInsensitive},
                     AsciiByte{pattern.map, caseInsensitive});
  return LikeForms(FormUnits(text.text, text.map, caseInsensitive),
                   FormUnits(pattern.text, pattern.map, caseInsensitive));
}

LikeMatcher::LikeMatcher(std::string_view pattern, bool caseInsensitive)
    : pattern_(CollapseWildcardRuns(pattern)), ci_(caseInsensitive) {
  const std::string_view p = pattern_;
  anchoredStart_ = p.empty() || p.front() != '%';
  anchoredEnd_ = p.empty() || p.back() != '%';
  hasUnderscore_ = p.find('_') != std::string_view::npos;
  for (std::size_t begin = 0; begin <= p.size();) {
    const std::size_t end = std::min(p.find('%', begin), p.size());
    if (end > begin) pieces_.push_back(p.substr(begin, end - begin));
    pieceBytes_ += end - begin;
    begin = end + 1;
  }
  // '_' takes a character, and a folded character stands for at least a third of the bytes of
  // its folding.
  const auto underscores = static_cast<std::size_t>(std::count(p.begin(), p.end(), '_'));
  const std::size_t literal = pieceBytes_ - underscores;
  minBytes_ = underscores + (ci_ ? (literal + 2) / 3 : literal);
}

bool LikeMatcher::PieceAt(std::string_view piece, std::string_view text, std::size_t at) const {
  for (std::size_t j = 0; j < piece.size(); ++j) {
    const char p = piece[j];
    if (p == '_') continue;
    const char c = text[at + j];
    if ((ci_ ? LowerAscii(c) : c) != p) return false;
  }
  return true;
}

bool LikeMatcher::MatchPieces(std::string_view text) const {
  if (text.size() < pieceBytes_) return false;
  if (pieces_.empty()) return !anchoredStart_ || text.empty();  // '%' or ''
  std::size_t first = 0, last = pieces_.size();
  std::size_t from = 0;          // where the next piece may begin
  std::size_t to = text.size();  // where the last piece ends
  if (anchoredStart_) {
    if (!PieceAt(pieces_[0], text, 0)) return false;
    from = pieces_[0].size();
    ++first;
    if (pieces_.size() == 1 && anchoredEnd_) return text.size() == pieces_[0].size();
  }
  if (anchoredEnd_ && last > first) {
    const std::string_view piece = pieces_[last - 1];
    if (text.size() - from < piece.size() || !PieceAt(piece, text, text.size() - piece.size()))
      return false;
    to = text.size() - piece.size();
    --last;
  }
  for (std::size_t k = first; k < last; ++k) {
    const std::string_view piece = pieces_[k];
    for (;; ++from) {
      if (to - from < piece.size()) return false;
      if (PieceAt(piece, text, from)) break;
    }
    from += piece.size();
  }
  return true;
}

bool LikeMatcher::Matches(const TextValue& text) const {
  if (text.map != CaseMap::None) return Like(text, TextValue{pattern_}, ci_);
  if (text.text.size() < minBytes_) return false;
  // Pieces are compared byte by byte where a byte is a character, or where no '_' needs to know
  // how long a character is and case counts.
  if ((!ci_ && !hasUnderscore_) || IsAscii(text.text)) return MatchPieces(text.text);
  return Like(text, TextValue{pattern_}, ci_);
}

TextValue TrimLeft(const TextValue& text) {
  std::string_view s = text.text;
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32) s.remove_prefix(1);
  return TextValue{s, text.map};
}

TextValue TrimRight(const TextValue& text) {
  std::string_view s = text.text;
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.remove_suffix(1);
  return TextValue{s, text.map};
}

TextValue Trim(const TextValue& text) { return TrimRight(TrimLeft(text)); }

TextValue TrimCharacter(const TextValue& text, std::string_view character, TrimSide side) {
  std::string_view s = text.text;
  const bool left = side != TrimSide::Right, right = side != TrimSide::Left;
  if (text.map == CaseMap::None) {
    // UTF-8 bytes that match a whole character match at a character's start.
    while (left && s.starts_with(character)) s.remove_prefix(character.size());
    while (right && s.ends_with(character)) s.remove_suffix(character.size());
    return TextValue{s, text.map};
  }
  const char32_t wanted = DecodeChar(character, 0).code;
  while (left && !s.empty()) {
    const TextChar c = DecodeChar(s, 0);
    if (!c.valid || MapChar(c.code, text.map) != wanted) break;
    s.remove_prefix(c.length);
  }
  while (right && !s.empty()) {
    std::size_t last = s.size() - 1;
    while (last > 0 && IsContinuation(s[last])) --last;
    const TextChar c = DecodeChar(s, last);
    if (!c.valid || MapChar(c.code, text.map) != wanted) break;
    s.remove_suffix(s.size() - last);
  }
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

void Append(std::string& out, const TextValue& text) { AppendMapped(out, text.text, text.map); }

std::string CollapseWildcardRuns(std::string_view pattern) {
  std::string collapsed;
  collapsed.reserve(pattern.size());
  for (const char c : pattern)
    if (c != '%' || collapsed.empty() || collapsed.back() != '%') collapsed += c;
  return collapsed;
}

std::optional<std::string_view> LikePrefix(std::string_view pattern) {
  if (pattern.empty() || pattern.back() != '%') return std::nullopt;
  const std::string_view head = pattern.substr(0, pattern.size() - 1);
  if (head.find_first_of("%_") != std::string_view::npos) return std::nullopt;
  return head;
}

}  // namespace filter_text
