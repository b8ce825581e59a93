// Splits arbitrary bytes as the index dialog reads its list, and as a strict string list does,
// and tidies them with the dialog's own tidying step. Any crash, hang or broken property below is
// a bug.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "IndexListText.h"
#include "StringList.h"
#include "SysUtils.h"

namespace {

std::vector<std::string> Split(std::string_view text, bool strict) {
  if (!strict) return SplitIndexDialogList(text);
  TStringList list;
  list.Delimiter = ';';
  list.QuoteChar = '"';
  list.StrictDelimiter = true;
  list.SetDelimitedText(text);
  return list.Items();
}

// Every item in quotes, inner quotes doubled, joined by ';': reads back as the same items.
std::string Quoted(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += ';';
    text += '"' + StringReplace(items[i], "\"", "\"\"") + '"';
  }
  return text;
}

std::string WithoutSpaces(std::string_view text) { return StringReplace(text, " ", ""); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string_view read = std::string_view(text).substr(0, text.find('\0'));
  const bool quoteFree = read.find('"') == std::string_view::npos;

  for (const bool strict : {false, true}) {
    const std::vector<std::string> items = Split(text, strict);
    for (const std::string& item : items) {
      // Only a quoted item holds a ';', and in non-strict mode a character 0..32.
      if (!quoteFree) break;
      for (const char c : item)
        if (c == ';' || c == '\0' || (!strict && static_cast<unsigned char>(c) <= 32))
          __builtin_trap();
    }
    if (Split(Quoted(items), strict) != items) __builtin_trap();
  }

  // Tidying removes spaces next to a ';' and nothing else, leaves none, and is done in one go.
  const std::string tidied = TidyIndexDialogAnswer(text);
  if (tidied.find(" ;") != std::string::npos || tidied.find("; ") != std::string::npos)
    __builtin_trap();
  if (WithoutSpaces(tidied) != WithoutSpaces(text) || TidyIndexDialogAnswer(tidied) != tidied)
    __builtin_trap();
  // The splitter skips those spaces anyway, so without quotes tidying changes no item, except
  // that "; " at the end becomes a ';' that ends the text and so adds an empty item.
  if (quoteFree) {
    std::vector<std::string> before = Split(text, false);
    const std::vector<std::string> after = Split(tidied, false);
    if (after.size() == before.size() + 1 && after.back().empty()) before.emplace_back();
    if (after != before) __builtin_trap();
  }
  return 0;
}
