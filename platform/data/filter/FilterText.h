#pragma once
// Text operations of the filter evaluator on TextValue: comparison, prefix and 'like' matching,
// trim and substring as views. None of them allocates except Append.
//
// A value's pending case mapping (upper, lower) applies to every character; ignoring case, the
// mapped texts are compared by their full Unicode case folding (UnicodeCase.h), so 'Straße'
// equals 'STRASSE' and 'Ørsted' 'ØRSTED'. ASCII is compared in place. Positions count UTF-8
// characters.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "UnicodeCase.h"
#include "filter/FilterNodes.h"

namespace filter_text {

// The one fold of the filter: a constant that a text is compared with ignoring case is folded
// once, with this, when the expression is parsed.
inline std::string Fold(std::string_view text) { return FoldCase(text); }

// -1, 0 or 1 comparing the mapped (and, ignoring case, folded) texts byte by byte.
int Compare(const TextValue& a, const TextValue& b, bool caseInsensitive);
bool Equal(const TextValue& a, const TextValue& b, bool caseInsensitive);
// `prefix` is compared as it stands: the caller gives it folded when ignoring case.
bool StartsWith(const TextValue& text, std::string_view prefix, bool caseInsensitive);
// '%' stands for any run of characters, '_' for exactly one character of the text (ignoring
// case, for one character as written, whatever its folding: 'Straße' is like 'strA_e').
bool Like(const TextValue& text, const TextValue& pattern, bool caseInsensitive);

// 'like' a constant pattern, prepared once: its runs of '%' made one, its pieces between them
// found leftmost first (which for pieces that '%' separates is as good as any), and a text too
// short for the pattern refused at once. `pattern` is given folded when ignoring case.
class LikeMatcher {
 public:
  LikeMatcher(std::string_view pattern, bool caseInsensitive);
  bool Matches(const TextValue& text) const;

 private:
  // Whether the piece matches the bytes of `text` from `at` (ASCII bytes, or any when the piece
  // has no '_' and case counts).
  bool PieceAt(std::string_view piece, std::string_view text, std::size_t at) const;
  bool MatchPieces(std::string_view text) const;

  std::string pattern_;
  bool ci_;
  bool anchoredStart_, anchoredEnd_;  // no '%' first, no '%' last
  bool hasUnderscore_;
  std::vector<std::string_view> pieces_;  // of pattern_, between the '%'
  std::size_t pieceBytes_ = 0;            // the bytes of all pieces
  std::size_t minBytes_ = 0;              // the fewest bytes of a text the pattern matches
};

// Without leading and trailing spaces and control characters.
TextValue Trim(const TextValue& text);
// Without leading ones only, or without trailing ones only.
TextValue TrimLeft(const TextValue& text);
TextValue TrimRight(const TextValue& text);
// Without the repeats of one character (its UTF-8 bytes) on that side or both, as the text reads
// with its case mapping: upper(x) loses its leading 'A's, whether x held 'a' or 'A'.
TextValue TrimCharacter(const TextValue& text, std::string_view character, TrimSide side);
// The characters from 1-based `start`, `length` of them or to the end when absent. Characters
// before the first count toward the length, as in SQL.
TextValue Substring(const TextValue& text, std::int64_t start, std::optional<std::int64_t> length);

void Append(std::string& out, const TextValue& text);

// The pattern with every run of '%' made one '%': the same matches, found without a walk
// over the run.
std::string CollapseWildcardRuns(std::string_view pattern);
// If `pattern` is some text followed by one '%' and has no other wildcard, that text.
std::optional<std::string_view> LikePrefix(std::string_view pattern);

}  // namespace filter_text
