#pragma once
// Reading a CSV file whose first row names the fields into a table.
//
// Each field is an integer (32-bit), float, date (YYYY-MM-DD), boolean (true/false) or text,
// given by the caller or inferred: the first of integer, float, date and boolean that every
// value of the column is, else text; a column with no values at all is text. Floats and dates
// may also be read in the forms ImportOptions::forms allows, for given and inferred types alike. An
// empty unquoted field is a blank (null); "" is empty text, which only a text field holds. A text
// field's size is its longest value in characters (at least 1), which no text field can make more
// than kMaxTextSize: a longer value is refused.
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "DBTypes.h"
#include "ValueText.h"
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
  TValueForms forms;
};

// What an import made of one field.
struct FieldOutcome {
  std::string name;
  TFieldType type = TFieldType::ftString;
  bool given = false;  // its type was given, not inferred
  // Inferred as text although most of its values are of this type (integer, float or date, the
  // forms of TValueForms counted in even where not allowed): the first value that is not one in
  // the forms allowed, and its line. Values are counted only while those of the type are not
  // clearly outnumbered, so that a text field costs little more than before.
  std::optional<TFieldType> mostly;
  std::string firstMisfit;
  std::uint64_t misfitLine = 0;
};

struct ImportReport {
  std::vector<FieldOutcome> fields;  // in the order of the header
  // Every line was one field with the delimiter given, and this one of ',', ';', tab and '|'
  // stands on every line with a value: it would split them, the header into `splitFields`.
  std::optional<char> otherDelimiter;
  std::size_t splitFields = 0;
};

// The common delimiter of the first line: ',' unless, read with ',', it is one field holding
// ';', a tab or '|' (the first of these it holds). The input is left at its start.
// REQUIRES: `input` can seek back to its start.
char SniffDelimiter(std::istream& input);

// A value for a message: in quotes, cut after 40 characters.
std::string QuotedValue(std::string_view text);

// Reads "NAME:TYPE,NAME:TYPE,..." (an item's last ':' comes before its type). Throws Exception
// for an item without a type, an unknown type or a field named twice.
std::vector<FieldTypeChoice> ParseTypeList(std::string_view list);

// Reads the input twice, first to check all of it and to choose the types and widths, then to
// fill a table allocated at its final size, so that memory holds the table and little more.
// Throws CsvError whose message names the line (and column) of the first fault. `progress` is
// told now and then how many bytes both readings have read, of twice the input's size: below
// half, the first is running. `report`, when given, is told what became of each field.
// REQUIRES: `input` can seek back to its start.
ColumnStore ImportCsv(std::istream& input, const ImportOptions& options,
                      const TProgressEvent& progress = {}, ImportReport* report = nullptr);

// Opens the file and imports it; an error reads "Cannot read CSV file '<path>': <fault>".
// A delimiter of 0 is the one SniffDelimiter finds.
ColumnStore ImportCsvFile(const std::string& path, const ImportOptions& options,
                          const TProgressEvent& progress = {}, ImportReport* report = nullptr);
