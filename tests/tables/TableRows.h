#pragma once
// Table files for the tests above the engine, written from plain rows and read back as plain
// rows: field names and types, and a Variant a cell. Through these the tests see the dataset's
// public types and nothing of how the engine holds or writes a table.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "DBTypes.h"
#include "Variant.h"

struct TTableField {
  std::string name;
  TFieldType type;
  int size = 0;  // text fields: the most characters a value may hold; 0 for other types
};

// A cell a Variant, in field order: null for a null cell, else a string (text), an integer
// (integer), a float or an integer (float), a date (date, whole days) or a boolean (boolean).
using TTableRow = std::vector<Variant>;

struct TTableRows {
  std::vector<TTableField> fields;
  std::vector<TTableRow> rows;
};

// Writes the rows as a table file at `path`, replacing what is there. Throws
// std::invalid_argument for a row of another length or a cell that its field's type cannot hold,
// and EDBClient for text that is not UTF-8 or a table file that cannot be written.
void WriteTableFile(const std::string& path, const TTableRows& table);

// The table file's fields and records, a Variant of the field's type a cell (dates as dates,
// integers as 64-bit integers). Throws EDBClient where the file cannot be read.
TTableRows ReadTableFile(const std::string& path);

// The sample customer table cdstool generates, `records` records made from `seed`.
TTableRows SampleCustomers(std::uint32_t records, std::uint64_t seed);

// The date of an ISO text ("2024-01-31"). Throws std::invalid_argument for a text that is none.
Variant IsoDate(std::string_view text);
