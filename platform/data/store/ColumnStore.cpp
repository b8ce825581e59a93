#include "store/ColumnStore.h"

#include <cstring>
#include <limits>

#include "DBErrors.h"
#include "SysUtils.h"

void ColumnStore::AddField(FieldDef def) {
  Column column;
  column.type = def.type;
  fields_.push_back(std::move(def));
  columns_.push_back(std::move(column));
}

int ColumnStore::FieldIndex(std::string_view name) const {
  for (size_t i = 0; i < fields_.size(); ++i)
    if (SameText(fields_[i].name, name)) return static_cast<int>(i);
  return -1;
}

std::uint32_t ColumnStore::AppendRow() {
  if (rowCount_ == std::numeric_limits<std::uint32_t>::max() - 1)
    throw EDBClient("The table cannot hold more records");
  const std::uint32_t row = rowCount_++;
  dead_.push_back(0);
  for (Column& column : columns_) {
    column.nulls.push_back(1);
    switch (column.type) {
      case TFieldType::ftString: column.strings.push_back(StrRef{0, 0}); break;
      case TFieldType::ftFloat: column.floats.push_back(0.0); break;
      default: column.ints.push_back(0); break;
    }
  }
  return row;
}

void ColumnStore::MarkDead(std::uint32_t row) {
  dead_[row] = 1;
  ++deadCount_;
}

void ColumnStore::ResizeForLoad(std::uint32_t rows) {
  rowCount_ = rows;
  deadCount_ = 0;
  dead_.assign(rows, 0);
  for (Column& column : columns_) {
    column.nulls.resize(rows);
    switch (column.type) {
      case TFieldType::ftString: column.strings.resize(rows); break;
      case TFieldType::ftFloat: column.floats.resize(rows); break;
      default: column.ints.resize(rows); break;
    }
  }
}

void ColumnStore::SetNull(int column, std::uint32_t row) {
  Column& c = Col(column);
  c.nulls[row] = 1;
  switch (c.type) {
    case TFieldType::ftString: c.strings[row] = StrRef{0, 0}; break;
    case TFieldType::ftFloat: c.floats[row] = 0.0; break;
    default: c.ints[row] = 0; break;
  }
}

void ColumnStore::SetInt(int column, std::uint32_t row, std::int32_t value) {
  Column& c = Col(column);
  c.nulls[row] = 0;
  c.ints[row] = value;
}

void ColumnStore::SetFloat(int column, std::uint32_t row, double value) {
  Column& c = Col(column);
  c.nulls[row] = 0;
  c.floats[row] = value;
}

void ColumnStore::CheckTextFits(int column, std::size_t bytes) const {
  if (Col(column).arena.size() + bytes > std::numeric_limits<std::uint32_t>::max())
    throw EDBClient("The text of field '" + fields_[static_cast<size_t>(column)].name +
                    "' exceeds 4 GiB");
}

void ColumnStore::SetString(int column, std::uint32_t row, std::string_view value) {
  CheckTextFits(column, value.size());
  Column& c = Col(column);
  const auto offset = static_cast<std::uint32_t>(c.arena.size());
  c.arena.resize(c.arena.size() + value.size());
  if (!value.empty()) std::memcpy(c.arena.data() + offset, value.data(), value.size());
  c.strings[row] = StrRef{offset, static_cast<std::uint32_t>(value.size())};
  c.nulls[row] = 0;
}

void ColumnStore::CopyCell(int column, std::uint32_t from, std::uint32_t to) {
  Column& c = Col(column);
  c.nulls[to] = c.nulls[from];
  switch (c.type) {
    case TFieldType::ftString: c.strings[to] = c.strings[from]; break;
    case TFieldType::ftFloat: c.floats[to] = c.floats[from]; break;
    default: c.ints[to] = c.ints[from]; break;
  }
}
