/*
 * Turns a column store into CSV text. ExportCsv writes the field names and then walks the rows,
 * handing each cell to WriteCell, which picks the text form by the field's type. ExportCsvFile
 * runs the same walk into an output file, committed only after ExportCsv has flushed the writer.
 */
#include "CsvExport.h"

#include "Files.h"
#include "ValueText.h"

namespace {

constexpr std::uint32_t kProgressEvery = 65'536;

void WriteCell(const ColumnStore& table, int column, std::uint32_t row, CsvWriter& writer) {
  // Nulls leave before the switch because Blank and Text are what keep a null apart from empty
  // text.
  if (table.IsNull(column, row)) return writer.Blank();
  switch (table.Field(column).type) {
    case TFieldType::ftString:
      return writer.Text(table.Str(column, row));
    case TFieldType::ftInteger:
      return writer.Text(IntegerText(table.Int(column, row)));
    case TFieldType::ftFloat:
      return writer.Text(FloatText(table.Float(column, row)));
    case TFieldType::ftDate:
      return writer.Text(DateText(table.Int(column, row)));
    case TFieldType::ftBoolean:
      return writer.Text(BooleanText(table.Int(column, row) != 0));
  }
}

}  // namespace

void ExportCsv(const ColumnStore& table, CsvWriter& writer, const TProgressEvent& progress) {
  for (const FieldDef& field : table.Fields()) writer.Text(field.name);
  writer.EndRecord();
  const std::uint32_t live = table.LiveRowCount();
  std::uint32_t written = 0;
  for (std::uint32_t row = 0; row < table.RowCount(); ++row) {
    if (table.IsDead(row)) continue;
    for (int column = 0; column < table.FieldCount(); ++column)
      WriteCell(table, column, row, writer);
    writer.EndRecord();
    // The short circuit means rows are counted only when there is a listener. Dead rows were
    // skipped above, so they never count towards `live`.
    if (progress && ++written % kProgressEvery == 0) progress(written, live);
  }
  writer.Flush();
}

void ExportCsvFile(const ColumnStore& table, const std::string& path,
                   const TProgressEvent& progress) {
  OutputFile output(path, "Cannot write CSV file '" + path + "'");
  CsvWriter writer([&](std::string_view bytes) { output.Write(bytes); });
  ExportCsv(table, writer, progress);
  // An exception from the export skips this line, so a partly written file never takes the
  // target's place.
  output.Commit();
}
