#pragma once
// A CSV file made into a table file in one call, for the programs: the CSV library's face to the
// windows, which see neither the column store nor the table file's internals.
#include <string>

#include "DBTypes.h"

// Imports the CSV file at `csvPath` (its delimiter that of its first line, every field's type
// inferred as cdstool import infers it) and writes the table to `tablePath`: over what is there
// when `replace`, else only where nothing is. `reading` is told of the bytes both of the import's
// readings have read, of twice the file's size; `writing` of the table file's bytes written.
// Throws as the import and the write do, the table file then left as it was.
void ImportCsvToTableFile(const std::string& csvPath, const std::string& tablePath, bool replace,
                          const TProgressEvent& reading, const TProgressEvent& writing);
