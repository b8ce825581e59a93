#pragma once
// Field values held outside the store: the cells of the record being edited, of the search key
// and of the two range bounds, and the conversions that fill them.
//
// A text field's empty text and null are one value, "empty": writing "" stores null, a stored ""
// reads as null, and every comparison treats the two alike. So there is one empty text, as the
// grid shows it, whichever way a cell became empty.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Variant.h"
#include "store/ColumnStore.h"

struct Cell {
  bool null = true;
  std::int32_t i = 0;  // integer, date (day number), boolean (0 or 1)
  double f = 0.0;      // float
  std::string s;       // text; kept allocated across Clear() so that reuse does not allocate

  void Clear() {
    null = true;
    i = 0;
    f = 0.0;
    s.clear();
  }
};

// One cell per field of the table, by field position.
using RecordBuffer = std::vector<Cell>;

// The day numbers of 0001-01-01 and 9999-12-31: the dates a field holds.
inline constexpr std::int32_t kFirstDay = -693593;
inline constexpr std::int32_t kLastDay = 2958465;

// The field's text conversion: an empty text clears the cell; otherwise the text must read as the
// field's type, else EConvertError "'<text>' is not a valid integer value for field '<name>'"
// (float, date, boolean: "... valid float / date / boolean value ..."). Dates keep whole days.
void TextToCell(const FieldDef& field, std::string_view text, Cell& out);

// The field's variant conversion: null clears the cell; a text field takes the value's string
// form; a numeric, date or boolean field takes a value the runtime converts to its type, else
// EDatabaseError "Invalid value for field '<name>'" (an empty text included, and an array for a
// field of any type).
void VariantToCell(const FieldDef& field, const Variant& value, Cell& out);

// A text field holds at most `size` characters (FieldDef::size): a longer text is cut after the
// last whole character that fits, never inside one, as every write to a record, a search key or a
// range bound is. Characters are counted as UTF-8 lead bytes, so a damaged sequence stays with
// the character it follows. Other types and null cells are left as they are.
void CutToFieldSize(const FieldDef& field, Cell& cell);
// Characters of a UTF-8 text, counted as CutToFieldSize counts them.
std::size_t CharCount(std::string_view text);

bool StoredIsEmpty(const Column& column, std::uint32_t row);
void ReadCell(const Column& column, std::uint32_t row, Cell& out);
void WriteCell(ColumnStore& store, int column, std::uint32_t row, const Cell& cell);
// True when the stored value and the cell are the same value (empty texts alike).
bool SameValue(const Column& column, std::uint32_t row, const Cell& cell);

Variant CellToVariant(TFieldType type, const Cell& cell);

// Inline: it is the read of every record of a scan.
inline Variant StoredVariant(const Column& column, std::uint32_t row) {
  if (column.IsNull(row)) return Variant();
  switch (column.type) {
    case TFieldType::ftString: {
      const std::string_view text = column.Str(row);
      return text.empty() ? Variant() : Variant(text);
    }
    case TFieldType::ftInteger:
      return Variant(static_cast<int>(column.ints[row]));
    case TFieldType::ftFloat:
      return Variant(column.floats[row]);
    case TFieldType::ftDate:
      return Variant::FromDate(column.ints[row]);
    case TFieldType::ftBoolean:
      return Variant(column.ints[row] != 0);
  }
  return Variant();
}
