// Feeds arbitrary bytes to the CSV reader, with ',' or ';' as the delimiter. Records that
// read are written back with the CSV writer and must read again as the same records. A file that
// imports as a table (types inferred) is exported and imported again, and must give the same
// fields and cells. A refusal (CsvError) of the first read is the expected outcome; anything else
// escaping, a sanitizer report, or a round trip that changes something is a bug.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "Csv.h"
#include "CsvExport.h"
#include "CsvImport.h"

namespace {

// A field as the import sees it: a blank (empty and unquoted) or text. Whether a value was
// quoted is otherwise lost on writing, as the writer quotes only where it must.
using Field = std::optional<std::string>;
using Records = std::vector<std::vector<Field>>;

Records Read(const std::string& csv, char delimiter) {
  std::istringstream input(csv);
  CsvReader reader(input, delimiter);
  Records records;
  while (reader.Next()) {
    auto& record = records.emplace_back();
    for (const CsvField& field : reader.Fields())
      record.push_back(field.quoted || !field.text.empty() ? Field(field.text) : std::nullopt);
  }
  return records;
}

std::string Write(const Records& records, char delimiter) {
  std::string csv;
  CsvWriter writer([&](std::string_view bytes) { csv += bytes; }, delimiter);
  for (const auto& record : records) {
    for (const Field& field : record) field ? writer.Text(*field) : writer.Blank();
    writer.EndRecord();
  }
  writer.Flush();
  return csv;
}

void CheckRecords(const std::string& bytes, char delimiter) {
  Records records;
  try {
    records = Read(bytes, delimiter);
  } catch (const CsvError&) {
    return;
  }
  if (Read(Write(records, delimiter), delimiter) != records) __builtin_trap();
}

// A list separated by ';' is read with decimal commas and day-first dates allowed, the forms
// such lists often come with, so that both readings are fuzzed.
ColumnStore Import(const std::string& csv, char delimiter) {
  std::istringstream input(csv);
  const bool otherForms = delimiter == ';';
  return ImportCsv(input, ImportOptions{delimiter, {}, {otherForms, otherForms}});
}

std::string Export(const ColumnStore& table, char delimiter) {
  std::string csv;
  CsvWriter writer([&](std::string_view bytes) { csv += bytes; }, delimiter);
  ExportCsv(table, writer);
  return csv;
}

bool SameCell(const ColumnStore& a, const ColumnStore& b, int column, std::uint32_t row) {
  if (a.IsNull(column, row) || b.IsNull(column, row))
    return a.IsNull(column, row) == b.IsNull(column, row);
  switch (a.Field(column).type) {
    case TFieldType::ftString:
      return a.Str(column, row) == b.Str(column, row);
    case TFieldType::ftFloat:
      // Bit for bit, so that -0.0 must stay -0.0.
      return std::bit_cast<std::uint64_t>(a.Float(column, row)) ==
             std::bit_cast<std::uint64_t>(b.Float(column, row));
    default:
      return a.Int(column, row) == b.Int(column, row);
  }
}

void CheckImport(const std::string& bytes, char delimiter) {
  ColumnStore table;
  try {
    table = Import(bytes, delimiter);
  } catch (const CsvError&) {
    return;
  }
  // What export writes must import, types inferred again, as the same table.
  const ColumnStore again = Import(Export(table, delimiter), delimiter);
  if (again.FieldCount() != table.FieldCount() || again.RowCount() != table.RowCount())
    __builtin_trap();
  for (int column = 0; column < table.FieldCount(); ++column) {
    const FieldDef &a = table.Field(column), &b = again.Field(column);
    if (a.name != b.name || a.type != b.type || a.size != b.size) __builtin_trap();
    for (std::uint32_t row = 0; row < table.RowCount(); ++row)
      if (!SameCell(table, again, column, row)) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // Whichever of the two comes first, so that each input is read once: every reader takes a
  // 1 MiB buffer, and under ASan each one costs about a millisecond.
  const std::size_t first = bytes.find_first_of(",;");
  const char delimiter = first != std::string::npos && bytes[first] == ';' ? ';' : ',';
  CheckRecords(bytes, delimiter);
  CheckImport(bytes, delimiter);
  return 0;
}
