#pragma once
// ColumnStore: the table held by column.
//
// Invariants:
//  - Every column has exactly RowCount() entries in `nulls` and in its value vector (`ints` for
//    integer, date and boolean fields, `floats` for float fields, `strings` for text fields).
//  - A row is a stable physical row number. Deleting marks it dead (`dead[row] = 1`); dead rows
//    stay in the vectors until the table is written, and no view shows them.
//  - A null cell has nulls[row] = 1; its value slot holds 0 (or an empty string) and is not read.
//  - Text is UTF-8 in one append-only byte arena per column; a cell is {offset, length} into it.
//    Rewriting a cell appends the new text; the old bytes are dropped when the table is written.
//
// Vectors do not zero what they grow by, so that loading a file is large reads into fresh memory.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "DBTypes.h"

// An allocator that default-initialises: resize() leaves trivially constructible values as they
// are, so a loader can resize and read into the memory without writing it twice.
template <class T>
struct DefaultInitAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = DefaultInitAllocator<U>;
  };
  using std::allocator<T>::allocator;
  template <class U, class... Args>
  void construct(U* place, Args&&... args) {
    if constexpr (sizeof...(Args) == 0)
      ::new (static_cast<void*>(place)) U;
    else
      ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
};

template <class T>
using PodVector = std::vector<T, DefaultInitAllocator<T>>;

struct StrRef {
  std::uint32_t offset;
  std::uint32_t length;
};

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
  PodVector<std::uint8_t> nulls;
  PodVector<std::int32_t> ints;
  PodVector<double> floats;
  PodVector<StrRef> strings;
  PodVector<char> arena;

  std::string_view Str(std::uint32_t row) const {
    const StrRef ref = strings[row];
    return std::string_view(arena.data() + ref.offset, ref.length);
  }
};

class ColumnStore {
 public:
  // Adds a field. REQUIRES: RowCount() == 0.
  void AddField(FieldDef def);

  // Sets a field's size (FieldDef::size). Values already held are not cut.
  void SetFieldSize(int column, std::uint16_t size) { fields_[static_cast<size_t>(column)].size = size; }

  int FieldCount() const { return static_cast<int>(fields_.size()); }
  const FieldDef& Field(int column) const { return fields_[static_cast<size_t>(column)]; }
  const std::vector<FieldDef>& Fields() const { return fields_; }
  // The position of the field of that name, ignoring ASCII case, or -1.
  int FieldIndex(std::string_view name) const;

  std::uint32_t RowCount() const { return rowCount_; }
  std::uint32_t LiveRowCount() const { return rowCount_ - deadCount_; }
  bool IsDead(std::uint32_t row) const { return dead_[row] != 0; }
  // Appends a row with every cell null and returns its number.
  std::uint32_t AppendRow();
  // Marks a row dead. REQUIRES: not already dead.
  void MarkDead(std::uint32_t row);
  // Makes room for `rows` rows whose cells the caller fills completely (the loader). Resets
  // deadness. REQUIRES: RowCount() == 0.
  void ResizeForLoad(std::uint32_t rows);

  Column& Col(int column) { return columns_[static_cast<size_t>(column)]; }
  const Column& Col(int column) const { return columns_[static_cast<size_t>(column)]; }

  bool IsNull(int column, std::uint32_t row) const { return Col(column).nulls[row] != 0; }
  std::int32_t Int(int column, std::uint32_t row) const { return Col(column).ints[row]; }
  double Float(int column, std::uint32_t row) const { return Col(column).floats[row]; }
  std::string_view Str(int column, std::uint32_t row) const { return Col(column).Str(row); }

  void SetNull(int column, std::uint32_t row);
  void SetInt(int column, std::uint32_t row, std::int32_t value);
  void SetFloat(int column, std::uint32_t row, double value);
  // Throws EDBClient when the column's text arena would pass 4 GiB.
  void SetString(int column, std::uint32_t row, std::string_view value);
  // Throws the error SetString would for `bytes` more text, so that a caller writing several
  // cells can check them all before writing any.
  void CheckTextFits(int column, std::size_t bytes) const;
  // Copies one cell (value or null) from another row of this store.
  void CopyCell(int column, std::uint32_t from, std::uint32_t to);

 private:
  std::vector<FieldDef> fields_;
  std::vector<Column> columns_;
  PodVector<std::uint8_t> dead_;
  std::uint32_t rowCount_ = 0;
  std::uint32_t deadCount_ = 0;
};
