#pragma once
// Reading a CSV file whose first row names the fields into a table.
//
// Each field is an integer (32-bit), float, date (YYYY-MM-DD), boolean (true/false) or text,
// given by the caller or inferred: the first of integer, float, date and boolean that every
// value of the column is, else text; a column with no values at all is text. An empty unquoted
// field is a blank (null); "" is empty text, which only a text field holds. A text field's size
// is its longest value in characters (at least 1), which no text field can make more than
// kMaxTextSize: a longer value is refused.
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "DBTypes.h"
#include "store/ColumnStore.h"

inline constexpr std::size_t kMaxImportFields = 10'000;
inline constexpr std::size_t kMaxFieldNameBytes = 255;
inline constexpr std::size_t kMaxTextSize = 65'535;  // the table file keeps a size in 16 bits

struct FieldTypeChoice {
  std::string name;
  TFieldType type;
};

struct ImportOptions {
  char delimiter = ',';
  std::vector<FieldTypeChoice> types;  // fields whose type is given, not inferred
};

// Reads "NAME:TYPE,NAME:TYPE,..." (an item's last ':' comes before its type). Throws Exception
// for an item without a type, an unknown type or a field named twice.
std::vector<FieldTypeChoice> ParseTypeList(std::string_view list);

// Reads the input twice, first to check all of it and to choose the types and widths, then to
// fill a table allocated at its final size, so that memory holds the table and little more.
// Throws CsvError whose message names the line (and column) of the first fault. `progress` is
// told now and then how many bytes both readings have read, of twice the input's size: below
// half, the first is running.
// REQUIRES: `input` can seek back to its start.
ColumnStore ImportCsv(std::istream& input, const ImportOptions& options,
                      const TProgressEvent& progress = {});

// Opens the file and imports it; an error reads "Cannot read CSV file '<path>': <fault>".
ColumnStore ImportCsvFile(const std::string& path, const ImportOptions& options,
                          const TProgressEvent& progress = {});
