#include "tablefile/TableFileWriter.h"

#include <xxhash.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_set>
#include <vector>

#include "DBErrors.h"
#include "SysUtils.h"
#include "tablefile/TableFileFormat.h"

namespace tablefile {

void RefuseWrite(const std::string& path, const std::string& cause) {
  throw EDBClient("Cannot write table file '" + path + "': " + cause);
}

namespace {

std::string EncodeHeader(const ColumnStore& store, std::uint32_t records) {
  std::string section;
  AppendLE<std::uint32_t>(section, static_cast<std::uint32_t>(store.FieldCount()));
  AppendLE<std::uint32_t>(section, records);
  for (const FieldDef& field : store.Fields()) {
    AppendLE<std::uint8_t>(section, static_cast<std::uint8_t>(field.type));
    AppendLE<std::uint16_t>(section, field.size);
    AppendLE<std::uint16_t>(section, static_cast<std::uint16_t>(field.name.size()));
    section += field.name;
  }
  std::string header(kMagic, sizeof kMagic);
  AppendLE<std::uint32_t>(header, kVersion);
  AppendLE<std::uint32_t>(header, static_cast<std::uint32_t>(section.size()));
  header += section;
  AppendLE<std::uint64_t>(header, XXH3_64bits(header.data(), header.size()));
  return header;
}

// Refuses what the loader would refuse, so that a written table can always be opened again.
void CheckLoadable(const ColumnStore& store, const std::string& path) {
  if (store.FieldCount() == 0) RefuseWrite(path, "the table has no fields");
  std::unordered_set<std::string> upperNames;
  for (const FieldDef& field : store.Fields()) {
    if (field.name.empty() || field.name.size() > std::numeric_limits<std::uint16_t>::max())
      RefuseWrite(path, "a field name is empty or longer than 65535 bytes");
    if (!upperNames.insert(UpperCase(field.name)).second)
      RefuseWrite(path, "the field name '" + field.name + "' appears twice");
  }
  for (int columnIndex = 0; columnIndex < store.FieldCount(); ++columnIndex) {
    const Column& column = store.Col(columnIndex);
    auto refuseCell = [&](std::uint32_t row, const char* what) {
      RefuseWrite(path, "record " + std::to_string(row + 1ULL) + " of field '" +
                            store.Field(columnIndex).name + "' " + what);
    };
    if (column.type == TFieldType::ftFloat) {
      for (std::uint32_t row = 0; row < store.RowCount(); ++row)
        if (std::isnan(column.floats[row]) && !store.IsDead(row))
          refuseCell(row, "is not a number");
    } else if (column.type == TFieldType::ftBoolean) {
      for (std::uint32_t row = 0; row < store.RowCount(); ++row)
        if ((column.ints[row] & ~1) != 0 && !store.IsDead(row)) refuseCell(row, "is not a boolean");
    }
  }
}

// Writes the columns one block at a time. Blocks that need rewriting (dead rows left out, text
// compacted) are built in scratch vectors kept from column to column, so that only the first
// column of each kind pays for fresh memory.
class TableWriter {
 public:
  TableWriter(ByteSink& sink, const ColumnStore& store, const std::string& path)
      : sink_(sink), store_(store), path_(path) {
    if (store.LiveRowCount() != store.RowCount()) {
      liveRows_.reserve(store.LiveRowCount());
      for (std::uint32_t row = 0; row < store.RowCount(); ++row)
        if (!store.IsDead(row)) liveRows_.push_back(row);
      compactRows_ = true;
    }
  }

  void Write() {
    const std::string header = EncodeHeader(store_, store_.LiveRowCount());
    sink_.Write(header.data(), header.size());
    for (int columnIndex = 0; columnIndex < store_.FieldCount(); ++columnIndex) {
      const Column& column = store_.Col(columnIndex);
      WriteValues(column.nulls, scratchNulls_);
      switch (column.type) {
        case TFieldType::ftString:
          WriteText(column, store_.Field(columnIndex));
          break;
        case TFieldType::ftFloat:
          WriteValues(column.floats, scratchFloats_);
          break;
        default:
          WriteValues(column.ints, scratchInts_);
          break;
      }
    }
  }

 private:
  std::size_t LiveRows() const { return store_.LiveRowCount(); }
  std::uint32_t LiveRow(std::size_t i) const {
    return compactRows_ ? liveRows_[i] : static_cast<std::uint32_t>(i);
  }

  void WriteBlock(const void* data, std::size_t length) {
    std::string blockHeader;
    AppendLE<std::uint64_t>(blockHeader, length);
    AppendLE<std::uint64_t>(blockHeader, XXH3_64bits(data, length));
    sink_.Write(blockHeader.data(), blockHeader.size());
    sink_.Write(data, length);
  }

  template <class T>
  void WriteValues(const PodVector<T>& values, PodVector<T>& scratch) {
    if (!compactRows_) {
      WriteBlock(values.data(), values.size() * sizeof(T));
      return;
    }
    scratch.resize(liveRows_.size());
    for (std::size_t i = 0; i < liveRows_.size(); ++i) scratch[i] = values[liveRows_[i]];
    WriteBlock(scratch.data(), scratch.size() * sizeof(T));
  }

  // Text is written as it is in memory unless dead rows or rewritten cells left bytes that no
  // live cell uses; then the live text is copied into a compact arena in row order.
  void WriteText(const Column& column, const FieldDef& field) {
    std::uint64_t used = 0;
    for (std::size_t i = 0; i < LiveRows(); ++i) {
      const std::uint32_t row = LiveRow(i);
      if (!column.nulls[row]) used += column.strings[row].length;
    }
    if (!compactRows_ && used == column.arena.size()) {
      WriteBlock(column.strings.data(), column.strings.size() * sizeof(StrRef));
      WriteBlock(column.arena.data(), column.arena.size());
      return;
    }
    // Cells that share text (copied cells) each get their own copy, which may not fit.
    if (used > std::numeric_limits<std::uint32_t>::max())
      RefuseWrite(path_, "the text of field '" + field.name + "' exceeds 4 GiB");

    scratchRefs_.resize(LiveRows());
    scratchText_.resize(static_cast<std::size_t>(used));
    std::uint32_t end = 0;
    for (std::size_t i = 0; i < LiveRows(); ++i) {
      const std::uint32_t row = LiveRow(i);
      if (column.nulls[row]) {
        scratchRefs_[i] = StrRef{0, 0};
        continue;
      }
      const StrRef ref = column.strings[row];
      std::copy_n(column.arena.data() + ref.offset, ref.length, scratchText_.data() + end);
      scratchRefs_[i] = StrRef{end, ref.length};
      end += ref.length;
    }
    WriteBlock(scratchRefs_.data(), scratchRefs_.size() * sizeof(StrRef));
    WriteBlock(scratchText_.data(), scratchText_.size());
  }

  ByteSink& sink_;
  const ColumnStore& store_;
  const std::string& path_;
  bool compactRows_ = false;
  std::vector<std::uint32_t> liveRows_;
  PodVector<std::uint8_t> scratchNulls_;
  PodVector<std::int32_t> scratchInts_;
  PodVector<double> scratchFloats_;
  PodVector<StrRef> scratchRefs_;
  PodVector<char> scratchText_;
};

}  // namespace

void WriteTable(ByteSink& sink, const ColumnStore& store, const std::string& path) {
  CheckLoadable(store, path);
  TableWriter(sink, store, path).Write();
}

}  // namespace tablefile
