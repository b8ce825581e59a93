#pragma once
// Field-name lists as the dataset takes them: names separated by ";".
#include <string>
#include <string_view>
#include <vector>

// The names of a list, each with surrounding spaces and control characters removed. A ";" at the
// very end adds no name and an empty list gives none, while an empty name between separators (or
// before a first ";") is kept, so that it is refused as naming no field.
std::vector<std::string> SplitFieldNames(std::string_view names);
