/*
 * Produces the case-mapped and case-folded forms of UTF-8 text, and compares such forms without
 * building them as whole strings. DecodeChar splits off a character, MapChar and FoldChar turn it
 * into new code points, and EncodeChar writes those as bytes; CaseReader joins these steps,
 * mapping before folding. The append and compare functions treat leading ASCII bytes directly and
 * turn to a CaseReader once they meet another byte.
 */
#include "UnicodeCase.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstring>

CaseMap ComposeCaseMaps(CaseMap outer, CaseMap inner) {
  switch (outer) {
    case CaseMap::None:
      return inner;
    case CaseMap::Upper:
      return inner == CaseMap::None || inner == CaseMap::Upper ? CaseMap::Upper
                                                               : CaseMap::UpperOfLower;
    case CaseMap::Lower:
      return inner == CaseMap::None || inner == CaseMap::Lower ? CaseMap::Lower
                                                               : CaseMap::LowerOfUpper;
    case CaseMap::UpperOfLower:
      // The outer pair is applied one step at a time, and both calls have a single-step outer, so
      // the recursion goes no deeper. UpperOfLower over Upper becomes Upper over LowerOfUpper,
      // which is UpperOfLower.
      return ComposeCaseMaps(CaseMap::Upper, ComposeCaseMaps(CaseMap::Lower, inner));
    case CaseMap::LowerOfUpper:
      return ComposeCaseMaps(CaseMap::Lower, ComposeCaseMaps(CaseMap::Upper, inner));
  }
  return inner;
}

bool IsAscii(std::string_view text) {
  unsigned char seen = 0;  // no early exit, so that the loop runs a word at a time
  for (const char c : text) seen |= static_cast<unsigned char>(c);
  // The top bit is set in seen if even one byte had it; an empty text counts as ASCII.
  return seen < 0x80;
}

TextChar DecodeChar(std::string_view text, std::size_t at) {
  const auto first = static_cast<unsigned char>(text[at]);
  if (first < 0x80) return TextChar{first, 1, true};
  utf8proc_int32_t code = 0;
  const utf8proc_ssize_t length =
      utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + at),
                       static_cast<utf8proc_ssize_t>(text.size() - at), &code);
  // A malformed sequence gives up just one byte, so a reader still moves forward: E2 82 at the end
  // of a text reads as two invalid characters.
  if (length < 1) return TextChar{first, 1, false};
  return TextChar{static_cast<char32_t>(code), static_cast<std::uint8_t>(length), true};
}

char32_t MapChar(char32_t code, CaseMap map) {
  const auto upper = [](char32_t c) {
    return c < 0x80 ? static_cast<char32_t>(UpperAscii(static_cast<char>(c)))
                    : static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(c)));
  };
  const auto lower = [](char32_t c) {
    return c < 0x80 ? static_cast<char32_t>(LowerAscii(static_cast<char>(c)))
                    : static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
  };
  switch (map) {
    case CaseMap::None:
      return code;
    case CaseMap::Upper:
      return upper(code);
    case CaseMap::Lower:
      return lower(code);
    case CaseMap::UpperOfLower:
      return upper(lower(code));
    // Each step tests for ASCII afresh, because a step can cross into it: Lower keeps 'ı', but
    // LowerOfUpper takes it through 'I' to 'i'.
    case CaseMap::LowerOfUpper:
      return lower(upper(code));
  }
  return code;
}

int FoldChar(char32_t code, char32_t* out) {
  if (code < 0x80) {
    out[0] = static_cast<char32_t>(LowerAscii(static_cast<char>(code)));
    return 1;
  }
  utf8proc_int32_t folded[kMaxFoldedChars];
  utf8proc_int32_t boundClass = 0;
  const utf8proc_ssize_t count = utf8proc_decompose_char(
      static_cast<utf8proc_int32_t>(code), folded, kMaxFoldedChars, UTF8PROC_CASEFOLD, &boundClass);
  // A negative count is an error and one above the limit means the array was too small; folded is
  // unusable in both cases.
  if (count < 1 || count > kMaxFoldedChars) {  // not in Unicode's tables: kept as it is
    out[0] = code;
    return 1;
  }
  for (utf8proc_ssize_t i = 0; i < count; ++i) out[i] = static_cast<char32_t>(folded[i]);
  return static_cast<int>(count);
}

std::size_t EncodeChar(char32_t code, char* out) {
  return static_cast<std::size_t>(utf8proc_encode_char(static_cast<utf8proc_int32_t>(code),
                                                       reinterpret_cast<utf8proc_uint8_t*>(out)));
}

// The result views buffer_ or, for a character passed through unchanged, the text itself, so the
// reader and the text must both outlive its use.
std::string_view CaseReader::Next() {
  if (IsAsciiByte(text_[at_])) {
    buffer_[0] = AsciiForm(text_[at_++], map_, fold_);
    return std::string_view(buffer_, 1);
  }
  const TextChar c = DecodeChar(text_, at_);
  const std::string_view source = text_.substr(at_, c.length);
  at_ += c.length;
  // An invalid byte has to go out as it stands: encoding the value 0xFF as a code point would give
  // two bytes, C3 BF.
  if (!c.valid || (map_ == CaseMap::None && !fold_)) return source;
  const char32_t mapped = MapChar(c.code, map_);
  if (!fold_) return std::string_view(buffer_, EncodeChar(mapped, buffer_));
  char32_t folded[kMaxFoldedChars];
  const int count = FoldChar(mapped, folded);
  std::size_t length = 0;
  for (int i = 0; i < count; ++i) length += EncodeChar(folded[i], buffer_ + length);
  return std::string_view(buffer_, length);
}

namespace {

void AppendRead(std::string& out, std::string_view text, CaseMap map, bool fold) {
  // ASCII a run at a time, the rest a character at a time.
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = out.size();
    std::size_t end = at;
    while (end < text.size() && IsAsciiByte(text[end])) ++end;
    // Appended raw, then mapped in place from start on, which leaves the earlier content of out
    // alone. text must not be a view of out, whose growth could move the bytes.
    out.append(text, at, end - at);
    for (std::size_t i = start; i < out.size(); ++i) out[i] = AsciiForm(out[i], map, fold);
    if (end == text.size()) break;
    const TextChar c = DecodeChar(text, end);
    CaseReader reader(text.substr(end, c.length), map, fold);
    out += reader.Next();
    at = end + c.length;
  }
}

}  // namespace

void AppendMapped(std::string& out, std::string_view text, CaseMap map) {
  if (map == CaseMap::None) {
    out += text;
    return;
  }
  AppendRead(out, text, map, false);
}

void AppendFolded(std::string& out, std::string_view text, CaseMap map) {
  AppendRead(out, text, map, true);
}

std::string FoldCase(std::string_view text) {
  std::string folded;
  folded.reserve(text.size());
  AppendFolded(folded, text);
  return folded;
}

bool FormEquals(std::string_view text, CaseMap map, bool fold, std::string_view form) {
  // ASCII has an ASCII form byte for byte, so up to the first other character the two line up.
  std::size_t i = 0;
  for (; i < text.size() && IsAsciiByte(text[i]); ++i)
    if (i == form.size() || AsciiForm(text[i], map, fold) != form[i]) return false;
  if (i == text.size()) return i == form.size();
  // From here i counts bytes of form alone; it stays within form.size(), so the subtraction below
  // cannot wrap. "Straße" folded against "strasse" arrives with i at 4, "ss" takes it to 6 and "e"
  // to 7, the full length.
  CaseReader reader(text.substr(i), map, fold);
  while (!reader.AtEnd()) {
    const std::string_view next = reader.Next();
    if (form.size() - i < next.size() || std::memcmp(form.data() + i, next.data(), next.size()))
      return false;
    i += next.size();
  }
  return i == form.size();
}

bool FormStartsWith(std::string_view text, CaseMap map, bool fold, std::string_view form) {
  std::size_t i = 0;
  for (; i < form.size(); ++i) {
    if (i == text.size()) return false;
    if (!IsAsciiByte(text[i])) break;
    if (AsciiForm(text[i], map, fold) != form[i]) return false;
  }
  if (i == form.size()) return true;
  CaseReader reader(text.substr(i), map, fold);
  while (i < form.size()) {
    if (reader.AtEnd()) return false;
    const std::string_view next = reader.Next();
    // form may end in the middle of a character's form, so only the bytes left are compared: 'ß'
    // folded begins with "s".
    const std::size_t n = std::min(next.size(), form.size() - i);
    if (std::memcmp(form.data() + i, next.data(), n) != 0) return false;
    i += n;
  }
  return true;
}

int CompareForms(std::string_view a, CaseMap mapA, std::string_view b, CaseMap mapB, bool fold) {
  std::size_t i = 0;
  for (; i < a.size() && i < b.size() && IsAsciiByte(a[i]) && IsAsciiByte(b[i]); ++i) {
    const auto x = static_cast<unsigned char>(AsciiForm(a[i], mapA, fold));
    const auto y = static_cast<unsigned char>(AsciiForm(b[i], mapB, fold));
    if (x != y) return x < y ? -1 : 1;
  }
  // No character has an empty form, so a text that has ended orders first.
  if (i == a.size() || i == b.size()) return i == a.size() ? (i == b.size() ? 0 : -1) : 1;
  // One offset serves both texts, since each ASCII byte passed so far stood for one byte of form.
  CaseReader readerA(a.substr(i), mapA, fold), readerB(b.substr(i), mapB, fold);
  std::string_view x, y;  // what is left of the current characters' forms
  // Forms can differ in length, so the common part is compared and the rest waits. Folded 'ß'
  // against "ss" compares "ss" with "s", keeps an "s", refills y alone and ends equal. A view is
  // refilled only when empty, because Next overwrites the buffer it may look into.
  for (;;) {
    if (x.empty() && !readerA.AtEnd()) x = readerA.Next();
    if (y.empty() && !readerB.AtEnd()) y = readerB.Next();
    if (x.empty() || y.empty()) return x.empty() ? (y.empty() ? 0 : -1) : 1;
    const std::size_t n = std::min(x.size(), y.size());
    if (const int order = std::memcmp(x.data(), y.data(), n)) return order < 0 ? -1 : 1;
    x.remove_prefix(n);
    y.remove_prefix(n);
  }
}
