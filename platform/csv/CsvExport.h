#pragma once
// Writing a table as CSV: a header row of field names, then one record per live row, each value
// in the text form import reads back (ValueText.h), a null as an empty unquoted field and empty
// text as "". Importing the result gives the same fields, types and values.
#include <cstdint>
#include <string>

#include "Csv.h"
#include "DBTypes.h"
#include "store/ColumnStore.h"

// `progress` is told now and then how many of the live rows have been written.
void ExportCsv(const ColumnStore& table, CsvWriter& writer, const TProgressEvent& progress = {});

// Writes to `path` all or nothing (through a temporary file), or to standard output for "-". An
// error reads "Cannot write CSV file '<path>': <cause>".
void ExportCsvFile(const ColumnStore& table, const std::string& path,
                   const TProgressEvent& progress = {});
