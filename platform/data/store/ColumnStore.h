#pragma once
// ColumnStore: the table held by column, compactly.
//
// Invariants:
//  - Every column holds exactly RowCount() cells.
//  - A row is a stable physical row number. Deleting marks it dead; dead rows stay in the columns
//    until the table is written, and no view shows them.
//  - Nulls are one bit a cell (`nulls`, RowBits.h), for every type. A null cell's value slot holds
//    0 (a dictionary-coded text null code 0, the empty text; a heap's offset is left as it was)
//    and is not read as a value.
//  - Integers, dates and booleans are `ints`, floats `floats`: plain arrays, a slot a row.
//  - Text is UTF-8 in the TextStore `text`, in the encoding its values fit (TextStore.h). Text
//    columns start as dictionaries; one that grows too many distinct values for a dictionary to
//    pay becomes a heap, a fixed column that is given a value of another length becomes a heap,
//    and ChooseEncodings() picks the smallest encoding for every text column of a table that
//    has been built value by value (generated, imported, or read from an older file).
//  - A column's text stays below 4 GiB (a dictionary's values, or a heap), so that 4-byte offsets
//    reach it all.
//  - Changes() counts the calls below that change the table, so that what was derived from its
//    arrays (where they lie, a text's code) can tell it may be stale. Writing a column through
//    Col() directly is for a table not yet handed to a dataset.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "DBTypes.h"
#include "store/Column.h"

class ColumnStore {
 public:
  // Adds a field. REQUIRES: RowCount() == 0.
  void AddField(FieldDef def);

  // Sets a field's size (FieldDef::size). Values already held are not cut.
  void SetFieldSize(int column, std::uint16_t size) {
    fields_[static_cast<size_t>(column)].size = size;
  }

  int FieldCount() const { return static_cast<int>(fields_.size()); }
  const FieldDef& Field(int column) const { return fields_[static_cast<size_t>(column)]; }
  const std::vector<FieldDef>& Fields() const { return fields_; }
  // The position of the field of that name, ignoring ASCII case, or -1.
  int FieldIndex(std::string_view name) const;

  std::uint32_t RowCount() const { return rowCount_; }
  std::uint32_t LiveRowCount() const { return rowCount_ - deadCount_; }
  bool IsDead(std::uint32_t row) const { return dead_.Test(row); }
  // Makes room for `rows` rows in every fixed-size array, before appending them one by one, so
  // that a large table is not copied as its vectors grow.
  void Reserve(std::uint32_t rows);
  // Appends a row with every cell null and returns its number.
  std::uint32_t AppendRow();
  // Marks a row dead. REQUIRES: not already dead.
  void MarkDead(std::uint32_t row);
  // Empties every column and gives the table `rows` rows, every cell null. REQUIRES: no row
  // written yet (an importer that knows its row count).
  void ResizeForLoad(std::uint32_t rows);
  // For the table file's reader: sets the row count, every row live, leaving the columns for the
  // reader to fill to RowCount() cells each.
  void SetLoadedRowCount(std::uint32_t rows);

  Column& Col(int column) { return columns_[static_cast<size_t>(column)]; }
  const Column& Col(int column) const { return columns_[static_cast<size_t>(column)]; }

  bool IsNull(int column, std::uint32_t row) const { return Col(column).IsNull(row); }
  std::int32_t Int(int column, std::uint32_t row) const { return Col(column).ints[row]; }
  double Float(int column, std::uint32_t row) const { return Col(column).floats[row]; }
  std::string_view Str(int column, std::uint32_t row) const { return Col(column).Str(row); }

  void SetNull(int column, std::uint32_t row);
  void SetInt(int column, std::uint32_t row, std::int32_t value);
  void SetFloat(int column, std::uint32_t row, double value);
  // Throws EDBClient when the value is not UTF-8 or the column's text would pass 4 GiB.
  void SetString(int column, std::uint32_t row, std::string_view value);
  // Throws the error SetString would for `value`, so that a caller writing several cells can
  // check them all before writing any.
  void CheckText(int column, std::string_view value) const;

  const std::uint64_t& Changes() const { return changes_; }

  // The bytes a column holds: its null bits and its arrays.
  std::uint64_t ColumnBytes(int column) const;

  // Gives every text column the smallest of the encodings its values fit, a dictionary in order
  // where one is chosen, and a pristine heap. For tables built value by value. `progress` is told
  // how many of the text columns are done and how many there are, before each and after the last.
  void ChooseEncodings(const TProgressEvent& progress = {});

 private:
  [[noreturn]] void TextTooLarge(int column) const;
  void CheckTextFits(int column, std::size_t bytes) const;

  std::vector<FieldDef> fields_;
  std::vector<Column> columns_;
  RowBits dead_;
  std::uint32_t rowCount_ = 0;
  std::uint32_t deadCount_ = 0;
  std::uint32_t reserved_ = 0;
  std::uint64_t changes_ = 0;
};
