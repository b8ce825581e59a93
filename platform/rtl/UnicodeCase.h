#pragma once
// Unicode case mapping and case folding of UTF-8 text, from utf8proc's copy of Unicode's tables.
// The runtime's UpperCase and LowerCase stay as they are, for ASCII letters only.
//
//  - Mapping to upper or lower case is Unicode's simple mapping: every character becomes one
//    character, so counts and positions of characters are kept; byte lengths may change ('ı'
//    in upper case is 'I').
//  - Folding is Unicode's full case folding, the form in which texts that differ only in case
//    are equal: 'Straße', 'STRASSE' and 'strasse' fold to 'strasse'; 'Σ', 'σ' and 'ς' to 'σ';
//    'İ' to 'i' and a combining dot. A character folds to one to three characters taking a
//    third to three times its bytes; folding a folded text changes nothing; no character folds
//    to nothing, and ASCII folds to ASCII (its lower case).
//  - A byte that does not begin a valid UTF-8 character is a character of its own, which maps
//    and folds to itself.
//  - Texts compared ignoring case are compared by the bytes of their folded forms, which orders
//    them by code point.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A mapping of every character of a text, applied as the text is read. Chains of upper and
// lower reduce to these five (see ComposeCaseMaps).
enum class CaseMap : std::uint8_t { None, Upper, Lower, UpperOfLower, LowerOfUpper };

// The mapping `inner` followed by `outer`. Exact, because upper(lower(upper(c))) is
// upper(lower(c)), and lower(upper(lower(c))) is lower(upper(c)), for every character.
CaseMap ComposeCaseMaps(CaseMap outer, CaseMap inner);

inline constexpr int kMaxFoldedChars = 3;   // characters one character folds to
inline constexpr int kMaxFoldedBytes = 12;  // their bytes, at most

inline bool IsAsciiByte(char c) { return static_cast<unsigned char>(c) < 0x80; }
inline char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
inline char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
bool IsAscii(std::string_view text);
// The form of an ASCII character mapped and, if `fold`, folded: ASCII again.
inline char AsciiForm(char c, CaseMap map, bool fold) {
  if (fold) return LowerAscii(c);
  switch (map) {
    case CaseMap::Upper:
    case CaseMap::UpperOfLower:
      return UpperAscii(c);
    case CaseMap::Lower:
    case CaseMap::LowerOfUpper:
      return LowerAscii(c);
    default:
      return c;
  }
}

// One character of a UTF-8 text: a valid character's code point, or an invalid byte.
struct TextChar {
  char32_t code;        // the code point; for an invalid byte, the byte's value
  std::uint8_t length;  // bytes, 1 to 4
  bool valid;
};
// The character at byte `at`. REQUIRES: at < text.size().
TextChar DecodeChar(std::string_view text, std::size_t at);
// The character's code point mapped. REQUIRES: a valid code point.
char32_t MapChar(char32_t code, CaseMap map);
// Writes the full case folding of a valid code point to `out` and returns how many code points
// it is (1 to kMaxFoldedChars).
int FoldChar(char32_t code, char32_t* out);
// Writes the UTF-8 bytes of a valid code point to `out` and returns how many (1 to 4).
std::size_t EncodeChar(char32_t code, char* out);

// Reads a text a character at a time as the bytes of its mapped and, if asked, folded form.
class CaseReader {
 public:
  CaseReader(std::string_view text, CaseMap map, bool fold) : text_(text), map_(map), fold_(fold) {}
  bool AtEnd() const { return at_ >= text_.size(); }
  // The form of the next character (1 to kMaxFoldedBytes bytes), valid until the next call.
  // REQUIRES: !AtEnd().
  std::string_view Next();

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  CaseMap map_;
  bool fold_;
  char buffer_[kMaxFoldedBytes];
};

void AppendMapped(std::string& out, std::string_view text, CaseMap map);
// Appends the text mapped, then folded.
void AppendFolded(std::string& out, std::string_view text, CaseMap map = CaseMap::None);
std::string FoldCase(std::string_view text);

// Comparisons of the form of `text` (mapped by `map`, then folded if `fold`) with another text:
// ASCII is compared in place, and mapping starts at the first other character.
// Whether the form equals `form`, or begins with it.
bool FormEquals(std::string_view text, CaseMap map, bool fold, std::string_view form);
bool FormStartsWith(std::string_view text, CaseMap map, bool fold, std::string_view form);
// -1, 0 or 1: the forms of two texts, byte by byte.
int CompareForms(std::string_view a, CaseMap mapA, std::string_view b, CaseMap mapB, bool fold);

// Whether `text` folded equals `folded` (a folded text), or begins with it.
inline bool FoldedEquals(std::string_view text, std::string_view folded) {
  return FormEquals(text, CaseMap::None, true, folded);
}
inline bool FoldedStartsWith(std::string_view text, std::string_view folded) {
  return FormStartsWith(text, CaseMap::None, true, folded);
}
