/*
 * Splits delimited text in one forward pass, a single position moving over blanks, items and
 * delimiters in turn.
 */
#include "StringList.h"

namespace {
bool IsBlank(char c) { return c >= 1 && static_cast<unsigned char>(c) <= 32; }
bool EndsUnquoted(char c) { return static_cast<unsigned char>(c) <= 32; }
}  // namespace

void TStringList::SetDelimitedText(std::string_view text) {
  items_.clear();
  // A character 0 ends the text, as it ends a C string.
  text = text.substr(0, text.find('\0'));
  size_t pos = 0;
  const size_t size = text.size();
  auto skipBlanks = [&] {
    if (!StrictDelimiter)
      while (pos < size && IsBlank(text[pos])) ++pos;
  };
  skipBlanks();
  // Each pass moves on: only a character 0 could end an unquoted item without being skipped as a
  // blank, and the text was cut before it.
  while (pos < size) {
    std::string item;
    if (text[pos] == QuoteChar) {
      ++pos;
      while (pos < size) {
        if (text[pos] == QuoteChar) {
          if (pos + 1 < size && text[pos + 1] == QuoteChar) {
            item += QuoteChar;
            pos += 2;
            continue;
          }
          ++pos;
          break;
        }
        item += text[pos++];
      }
    } else {
      while (pos < size && text[pos] != Delimiter && (StrictDelimiter || !EndsUnquoted(text[pos])))
        item += text[pos++];
    }
    // No delimiter is needed after a closing quote: "a"b gives a and then b, in strict mode too.
    items_.push_back(std::move(item));
    skipBlanks();
    if (pos < size && text[pos] == Delimiter) {
      if (pos + 1 == size) items_.emplace_back();
      ++pos;
      skipBlanks();
    }
  }
}
