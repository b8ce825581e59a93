/*
 * Converts field values between text, variants, Cells and the columns of the store. Text and
 * variants pass a checked conversion into a Cell, which WriteCell stores, ReadCell fills back and
 * CellToVariant hands out again. On the way in, empty text becomes null, so later steps can go by
 * the cell's null flag. The conversions do not shorten text: CutToFieldSize is a step of its own,
 * to be run between them and WriteCell.
 */
#include "store/FieldValue.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "DBErrors.h"
#include "SysUtils.h"

namespace {

[[noreturn]] void NotValidText(const FieldDef& field, std::string_view text) {
  throw EConvertError("'" + std::string(text) + "' is not a valid " + FieldTypeWord(field.type) +
                      " value for field '" + field.name + "'");
}

[[noreturn]] void InvalidValue(const FieldDef& field) {
  throw EDatabaseError("Invalid value for field '" + field.name + "'");
}

bool FitsInt32(std::int64_t value) {
  return value >= std::numeric_limits<std::int32_t>::min() &&
         value <= std::numeric_limits<std::int32_t>::max();
}

// A day number with its time of day dropped; nullopt-like false when out of the field's range.
bool WholeDays(double days, std::int32_t& out) {
  const double whole = std::floor(days);
  // Negated so that NaN, for which both comparisons are false, is refused before the cast, whose
  // result would be undefined. On failure `out` keeps its value.
  if (!(whole >= std::numeric_limits<std::int32_t>::min() &&
        whole <= std::numeric_limits<std::int32_t>::max()))
    return false;
  out = static_cast<std::int32_t>(whole);
  return true;
}

// Leaves the cell null for empty text, which is how "" and null become one value.
void SetText(Cell& out, std::string_view text) {
  out.Clear();
  if (text.empty()) return;
  out.null = false;
  out.s.assign(text.data(), text.size());
}

}  // namespace

void TextToCell(const FieldDef& field, std::string_view text, Cell& out) {
  if (field.type == TFieldType::ftString) return SetText(out, text);
  if (text.empty()) return out.Clear();
  // A local cell takes the result, so that a text refused by a throw leaves `out` as it was.
  Cell cell;
  cell.null = false;
  switch (field.type) {
    case TFieldType::ftInteger: {
      // Read as 64 bits and then narrowed: 3000000000 fails FitsInt32 instead of wrapping in the
      // cast.
      const auto value = TryStrToInt64(text);
      if (!value || !FitsInt32(*value)) NotValidText(field, text);
      cell.i = static_cast<std::int32_t>(*value);
      break;
    }
    case TFieldType::ftFloat: {
      const auto value = TryStrToFloat(text);
      if (!value) NotValidText(field, text);
      cell.f = *value;
      break;
    }
    case TFieldType::ftDate: {
      const auto value = TryStrToDate(text);
      if (!value || !WholeDays(*value, cell.i)) NotValidText(field, text);
      break;
    }
    case TFieldType::ftBoolean: {
      const auto value = TryStrToBool(text);
      if (!value) NotValidText(field, text);
      cell.i = *value ? 1 : 0;
      break;
    }
    case TFieldType::ftString:
      break;
  }
  out.Clear();
  out.null = false;
  out.i = cell.i;
  out.f = cell.f;
}

void VariantToCell(const FieldDef& field, const Variant& value, Cell& out) {
  if (value.IsNull()) return out.Clear();
  // Comes before the text branch, so that an array is not turned into a string for a text field.
  if (value.IsArray()) InvalidValue(field);
  if (field.type == TFieldType::ftString) {
    if (value.Type() == VarType::String) return SetText(out, value.AsStringRef());
    return SetText(out, VarToStr(value));
  }
  // The result waits in these two until the switch has accepted it; a refused value leaves `out`
  // untouched.
  std::int32_t whole = 0;
  double real = 0.0;
  try {
    switch (field.type) {
      case TFieldType::ftInteger: {
        const std::int64_t v = VarToInteger(value);
        if (!FitsInt32(v)) InvalidValue(field);
        whole = static_cast<std::int32_t>(v);
        break;
      }
      case TFieldType::ftFloat:
        real = VarToFloat(value);
        if (!std::isfinite(real)) InvalidValue(field);
        break;
      case TFieldType::ftDate:
        // WholeDays fills `whole`, so it must run first; when it fails, the day limits are not
        // tested.
        if (!WholeDays(VarToDate(value), whole) || whole < kFirstDay || whole > kLastDay)
          InvalidValue(field);
        break;
      case TFieldType::ftBoolean:
        whole = VarToBoolean(value) ? 1 : 0;
        break;
      case TFieldType::ftString:
        break;
    }
  } catch (const EVariantError&) {
    // A failed runtime conversion is reported in the same words as a value out of range, with the
    // field's name.
    InvalidValue(field);
  }
  out.Clear();
  out.null = false;
  out.i = whole;
  out.f = real;
}

namespace {

// UTF-8 bytes after the first of a character have the form 10xxxxxx: in C3 A9, C3 starts the
// character and A9 continues it.
bool ContinuesCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

std::size_t CharCount(std::string_view text) {
  std::size_t count = 0;
  for (const char byte : text) count += ContinuesCharacter(byte) ? 0 : 1;
  return count;
}

void CutToFieldSize(const FieldDef& field, Cell& cell) {
  // A character takes at least one byte: a text no longer in bytes than the size fits.
  if (field.type != TFieldType::ftString || cell.null || cell.s.size() <= field.size) return;
  std::size_t chars = 0;
  // The cut falls at the lead byte of the first character too many. With size 2, the bytes 61 C3
  // A9 62 count leads at 0, 1 and 3; the third one finds chars at 2, so the text is resized to 3
  // bytes and the two-byte character stays whole.
  for (std::size_t at = 0; at < cell.s.size(); ++at) {
    if (ContinuesCharacter(cell.s[at])) continue;
    if (chars++ == field.size) {
      cell.s.resize(at);
      break;
    }
  }
  if (cell.s.empty()) cell.Clear();  // a size of 0 keeps nothing, and empty text is null
}

bool StoredIsEmpty(const Column& column, std::uint32_t row) {
  if (column.IsNull(row)) return true;
  return column.type == TFieldType::ftString && column.Str(row).empty();
}

void ReadCell(const Column& column, std::uint32_t row, Cell& out) {
  out.Clear();
  if (StoredIsEmpty(column, row)) return;
  out.null = false;
  switch (column.type) {
    case TFieldType::ftString:
      out.s.assign(column.Str(row));
      break;
    case TFieldType::ftFloat:
      out.f = column.floats[row];
      break;
    // Integer, date and boolean columns share the 32-bit `ints` array.
    default:
      out.i = column.ints[row];
      break;
  }
}

void WriteCell(ColumnStore& store, int column, std::uint32_t row, const Cell& cell) {
  if (cell.null) return store.SetNull(column, row);
  switch (store.Field(column).type) {
    case TFieldType::ftString:
      store.SetString(column, row, cell.s);
      break;
    case TFieldType::ftFloat:
      store.SetFloat(column, row, cell.f);
      break;
    default:
      store.SetInt(column, row, cell.i);
      break;
  }
}

bool SameValue(const Column& column, std::uint32_t row, const Cell& cell) {
  const bool empty = StoredIsEmpty(column, row);
  // With either side empty there is no value to compare: they match only if both are.
  if (empty || cell.null) return empty && cell.null;
  switch (column.type) {
    case TFieldType::ftString:
      return column.Str(row) == cell.s;
    // Bitwise, so that writing -0.0 over 0.0 (or a NaN) still counts as a change.
    case TFieldType::ftFloat:
      return std::memcmp(&column.floats[row], &cell.f, sizeof(double)) == 0;
    default:
      return column.ints[row] == cell.i;
  }
}

Variant CellToVariant(TFieldType type, const Cell& cell) {
  if (cell.null) return Variant();
  // Integers, dates and booleans all sit in cell.i, so the field type alone decides which kind of
  // variant comes out.
  switch (type) {
    case TFieldType::ftString:
      return Variant(cell.s);
    case TFieldType::ftInteger:
      return Variant(static_cast<int>(cell.i));
    case TFieldType::ftFloat:
      return Variant(cell.f);
    case TFieldType::ftDate:
      return Variant::FromDate(cell.i);
    case TFieldType::ftBoolean:
      return Variant(cell.i != 0);
  }
  return Variant();
}
