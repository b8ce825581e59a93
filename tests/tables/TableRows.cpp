/*
 * Moves tables between plain rows of Variants and the engine's ColumnStore. Writing fills a whole
 * store in memory, checking field sizes, row lengths and cell types on the way, and hands it to
 * the engine's save only when all have passed, so a refused row throws before the target path is
 * touched. Reading and sampling both get a store from the engine and share one conversion back to
 * rows.
 */
#include "TableRows.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "SampleTable.h"
#include "SysUtils.h"
#include "store/ColumnStore.h"
#include "tablefile/TableFile.h"

namespace {

[[noreturn]] void Refuse(std::size_t row, const TTableField& field, const std::string& what) {
  throw std::invalid_argument("row " + std::to_string(row) + ", field " + field.name + ": " + what);
}

// A whole number that an integer or date column holds.
std::int32_t Int32(std::size_t row, const TTableField& field, double value) {
  // These tests must come before the cast, since converting an out-of-range double is undefined.
  // NaN fails the first test because it equals nothing, infinities fail the range; 2147483647
  // passes and 2147483648 is refused.
  if (value != std::trunc(value) || value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max())
    Refuse(row, field, "not a 32-bit whole number");
  return static_cast<std::int32_t>(value);
}

void WriteCell(ColumnStore& store, int column, std::size_t row, const TTableField& field,
               const Variant& value) {
  const auto at = static_cast<std::uint32_t>(row);
  const VarType type = value.Type();
  // Tested before the field's type, so null is accepted in a field of any type.
  if (type == VarType::Null) return;  // a new row's cells are null
  switch (field.type) {
    case TFieldType::ftString:
      if (type != VarType::String) Refuse(row, field, "text wanted");
      store.SetString(column, at, value.AsStringRef());
      return;
    case TFieldType::ftInteger:
      if (type != VarType::Integer) Refuse(row, field, "an integer wanted");
      // The conversion to double may round integers past 2^53, but those lie far outside 32 bits
      // and are still refused.
      store.SetInt(column, at, Int32(row, field, static_cast<double>(value.AsInteger())));
      return;
    case TFieldType::ftFloat:
      // An integer is welcome in a float field, but it reads back as a float.
      if (type != VarType::Float && type != VarType::Integer) Refuse(row, field, "a number wanted");
      store.SetFloat(column, at, value.AsFloat());
      return;
    case TFieldType::ftDate:
      if (type != VarType::Date) Refuse(row, field, "a date wanted");
      // Only whole days fit: a date value with a time part, such as 45000.5, is refused.
      store.SetInt(column, at, Int32(row, field, value.AsDate()));
      return;
    case TFieldType::ftBoolean:
      if (type != VarType::Boolean) Refuse(row, field, "a boolean wanted");
      store.SetInt(column, at, value.AsBoolean() ? 1 : 0);
      return;
  }
}

Variant ReadCell(const ColumnStore& store, int column, std::uint32_t row) {
  if (store.IsNull(column, row)) return Variant();
  switch (store.Field(column).type) {
    case TFieldType::ftString:
      return Variant(store.Str(column, row));
    case TFieldType::ftInteger:
      // Widened explicitly, so the Variant is built from a 64-bit integer and not from the store's
      // narrower one.
      return Variant(std::int64_t{store.Int(column, row)});
    case TFieldType::ftFloat:
      return Variant(store.Float(column, row));
    case TFieldType::ftDate:
      return Variant::FromDate(store.Int(column, row));
    case TFieldType::ftBoolean:
      return Variant(store.Int(column, row) != 0);
  }
  return Variant();
}

TTableRows RowsOf(const ColumnStore& store) {
  TTableRows table;
  for (const FieldDef& field : store.Fields())
    table.fields.push_back({field.name, field.type, field.size});
  for (std::uint32_t row = 0; row < store.RowCount(); ++row) {
    // Dead rows are left out, so an index into table.rows can be lower than the store's own row
    // number.
    if (store.IsDead(row)) continue;
    TTableRow& cells = table.rows.emplace_back();
    for (int column = 0; column < store.FieldCount(); ++column)
      cells.push_back(ReadCell(store, column, row));
  }
  return table;
}

}  // namespace

void WriteTableFile(const std::string& path, const TTableRows& table) {
  ColumnStore store;
  for (const TTableField& field : table.fields) {
    // Checked before the narrowing cast below, which would turn 65536 into 0 without a word.
    if (field.size < 0 || field.size > std::numeric_limits<std::uint16_t>::max())
      throw std::invalid_argument("field " + field.name + ": size out of range");
    store.AddField({field.name, field.type, static_cast<std::uint16_t>(field.size)});
  }
  for (std::size_t row = 0; row < table.rows.size(); ++row) {
    const TTableRow& cells = table.rows[row];
    // The loop below indexes table.fields by cell position, so a longer row would read past its
    // end. Row numbers in the messages count from 0.
    if (cells.size() != table.fields.size())
      throw std::invalid_argument("row " + std::to_string(row) + ": " +
                                  std::to_string(cells.size()) + " cells for " +
                                  std::to_string(table.fields.size()) + " fields");
    store.AppendRow();
    for (std::size_t column = 0; column < cells.size(); ++column)
      WriteCell(store, static_cast<int>(column), row, table.fields[column], cells[column]);
  }
  SaveTableFile(path, store);
}

TTableRows ReadTableFile(const std::string& path) { return RowsOf(LoadTableFile(path)); }

TTableRows SampleCustomers(std::uint32_t records, std::uint64_t seed) {
  return RowsOf(GenerateSampleTable(records, seed));
}

Variant IsoDate(std::string_view text) {
  const std::optional<double> day = TryStrToDate(text);
  if (!day) throw std::invalid_argument("not a date: " + std::string(text));
  return Variant::FromDate(*day);
}
