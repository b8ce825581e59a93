/*
 * Finds each ";" in turn and trims the piece before it: " a;;b;" gives "a", "" and "b".
 */
#include "store/FieldNames.h"

#include "SysUtils.h"

std::vector<std::string> SplitFieldNames(std::string_view names) {
  std::vector<std::string> result;
  std::size_t pos = 0;
  while (pos < names.size()) {
    std::size_t end = names.find(';', pos);
    if (end == std::string_view::npos) end = names.size();
    result.push_back(Trim(names.substr(pos, end - pos)));
    pos = end + 1;
  }
  return result;
}
