#include "IndexListText.h"

#include "StringList.h"
#include "SysUtils.h"

namespace {

// One pass can leave a new match behind (" ; ;" -> " ;;"); each pass removes a space, so the
// loop ends within the text's length.
std::string ReplaceUntilGone(std::string text, std::string_view from) {
  while (text.find(from) != std::string::npos) text = StringReplace(text, from, ";");
  return text;
}

}  // namespace

std::vector<std::string> SplitIndexDialogList(std::string_view text) {
  TStringList names;
  names.Delimiter = ';';
  names.QuoteChar = '"';
  names.StrictDelimiter = false;
  names.SetDelimitedText(text);
  return names.Items();
}

std::string TidyIndexDialogAnswer(std::string text) {
  return ReplaceUntilGone(ReplaceUntilGone(std::move(text), " ;"), "; ");
}
