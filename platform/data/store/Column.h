#pragma once
// A field's definition and one column of cells: what the column store holds per field, and what
// re-encoding a text column (TextEncodings.h) works on. ColumnStore.h states the invariants.
#include <cstdint>
#include <string>
#include <string_view>

#include "DBTypes.h"
#include "store/PodVector.h"
#include "store/RowBits.h"
#include "store/TextStore.h"

struct FieldDef {
  std::string name;
  TFieldType type;
  // Text fields: the most characters a value may hold, which is also the display width; 0 for
  // other types. Writes through the dataset are cut to it; a loaded table's is at least 1 and at
  // least its longest value.
  std::uint16_t size = 0;
};

struct Column {
  TFieldType type;
  RowBits nulls;
  PodVector<std::int32_t> ints;  // integer, date, boolean
  PodVector<double> floats;      // float
  TextStore text;                // text

  bool IsNull(std::uint32_t row) const { return nulls.Test(row); }
  // A text cell's value; the empty text for a null cell.
  std::string_view Str(std::uint32_t row) const {
    if (text.encoding == TextEncoding::kDictionary) return text.dict.Value(text.Code(row));
    return IsNull(row) ? std::string_view() : text.HeapOrFixedValue(row);
  }
};
