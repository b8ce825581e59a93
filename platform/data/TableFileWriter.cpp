/*
 * Writes a ColumnStore to a byte sink in the layout the reader expects: the header, then for each
 * field its null flags and its value or text blocks. The store is first checked for what the
 * reader would reject, before a byte is sent. Dead rows are left out by passing a list of live
 * rows down to the block writers; without dead rows the list is null and the arrays go out
 * uncopied. The text size limit is tested only when its column's turn comes, after earlier blocks
 * have reached the sink.
 */
#include "TableFileWriter.h"

#include <xxhash.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_set>
#include <vector>

#include "DBErrors.h"
#include "SysUtils.h"
#include "TableFileFormat.h"

namespace tablefile {

// Callers continue as if the refused case were excluded, so this must always throw.
void RefuseWrite(const std::string& path, const std::string& cause) {
  throw EDBClient("Cannot write table file '" + path + "': " + cause);
}

namespace {

// `records` has to be the number of rows the blocks will hold, because the reader derives the
// expected block lengths from it. The section is built apart since its length is stored in front
// of it: one field called ID gives 8 + 5 + 2 = 15 bytes, and a header of 16 + 15 + 8 = 39.
std::string EncodeHeader(const ColumnStore& store, std::uint32_t records) {
  std::string section;
  AppendLE<std::uint32_t>(section, static_cast<std::uint32_t>(store.FieldCount()));
  AppendLE<std::uint32_t>(section, records);
  for (const FieldDef& field : store.Fields()) {
    AppendLE<std::uint8_t>(section, static_cast<std::uint8_t>(field.type));
    AppendLE<std::uint16_t>(section, field.size);
    // The cast loses nothing because CheckLoadable has limited names to 65535 bytes.
    AppendLE<std::uint16_t>(section, static_cast<std::uint16_t>(field.name.size()));
    section += field.name;
  }
  std::string header(kMagic, sizeof kMagic);
  AppendLE<std::uint32_t>(header, kVersion);
  AppendLE<std::uint32_t>(header, static_cast<std::uint32_t>(section.size()));
  header += section;
  // The hash is computed before its bytes are appended, so it covers the magic through the last
  // descriptor, the same range the reader hashes.
  AppendLE<std::uint64_t>(header, XXH3_64bits(header.data(), header.size()));
  return header;
}

// An empty payload still gets its 16-byte block header, as the reader expects a fixed number of
// blocks per field.
void WriteBlock(ByteSink& sink, const void* data, std::size_t length) {
  std::string blockHeader;
  AppendLE<std::uint64_t>(blockHeader, length);
  AppendLE<std::uint64_t>(blockHeader, XXH3_64bits(data, length));
  sink.Write(blockHeader.data(), blockHeader.size());
  sink.Write(data, length);
}

// A null liveRows means all rows. Otherwise the live values are gathered in list order: {10, 20,
// 30} with live rows {0, 2} is written as {10, 30}.
template <class T>
void WriteLiveValues(ByteSink& sink, const PodVector<T>& values, const std::vector<std::uint32_t>* liveRows) {
  if (liveRows == nullptr) {
    WriteBlock(sink, values.data(), values.size() * sizeof(T));
    return;
  }
  PodVector<T> live(liveRows->size());
  for (std::size_t i = 0; i < liveRows->size(); ++i) live[i] = values[(*liveRows)[i]];
  WriteBlock(sink, live.data(), live.size() * sizeof(T));
}

// Text is written as it is in memory unless dead rows or rewritten cells left bytes that no live
// cell uses; then the live text is copied into a fresh arena in row order.
void WriteText(ByteSink& sink, const Column& column, const FieldDef& field,
               const std::vector<std::uint32_t>* liveRows, const std::string& path) {
  const std::size_t rows = liveRows ? liveRows->size() : column.strings.size();
  auto rowAt = [&](std::size_t i) { return liveRows ? (*liveRows)[i] : static_cast<std::uint32_t>(i); };

  // Counts live, non-null cells only, in 64 bits, since cells sharing text can add up to more than
  // the arena holds.
  std::uint64_t used = 0;
  for (std::size_t i = 0; i < rows; ++i) {
    const std::uint32_t row = rowAt(i);
    if (!column.nulls[row]) used += column.strings[row].length;
  }
  // Offsets stay right here because refs and arena are both written unchanged.
  if (liveRows == nullptr && used == column.arena.size()) {
    WriteBlock(sink, column.strings.data(), column.strings.size() * sizeof(StrRef));
    WriteBlock(sink, column.arena.data(), column.arena.size());
    return;
  }
  // Cells that share text (copied cells) each get their own copy, which may not fit.
  if (used > std::numeric_limits<std::uint32_t>::max())
    RefuseWrite(path, "the text of field '" + field.name + "' exceeds 4 GiB");

  PodVector<StrRef> refs(rows);
  PodVector<char> arena(static_cast<std::size_t>(used));
  // 32 bits suffice because `used` was limited above. Cells "ab", null and "cde" become the refs
  // {0, 2}, {0, 0} and {2, 3} over the arena "abcde".
  std::uint32_t end = 0;
  for (std::size_t i = 0; i < rows; ++i) {
    const std::uint32_t row = rowAt(i);
    if (column.nulls[row]) {
      // The reader bounds-checks the refs of null cells too, and an empty ref at 0 passes for an
      // arena of any size.
      refs[i] = StrRef{0, 0};
      continue;
    }
    const StrRef ref = column.strings[row];
    std::copy_n(column.arena.data() + ref.offset, ref.length, arena.data() + end);
    refs[i] = StrRef{end, ref.length};
    end += ref.length;
  }
  WriteBlock(sink, refs.data(), refs.size() * sizeof(StrRef));
  WriteBlock(sink, arena.data(), arena.size());
}

// Refuses what the loader would refuse, so that a written table can always be opened again.
void CheckLoadable(const ColumnStore& store, const std::string& path) {
  if (store.FieldCount() == 0) RefuseWrite(path, "the table has no fields");
  std::unordered_set<std::string> upperNames;
  for (const FieldDef& field : store.Fields()) {
    if (field.name.empty() || field.name.size() > std::numeric_limits<std::uint16_t>::max())
      RefuseWrite(path, "a field name is empty or longer than 65535 bytes");
    // Uses the same UpperCase comparison as the reader, so both agree on which names clash.
    if (!upperNames.insert(UpperCase(field.name)).second)
      RefuseWrite(path, "the field name '" + field.name + "' appears twice");
  }
  for (int columnIndex = 0; columnIndex < store.FieldCount(); ++columnIndex) {
    const Column& column = store.Col(columnIndex);
    const std::string& name = store.Field(columnIndex).name;
    auto refuseCell = [&](std::uint32_t row, const char* what) {
      RefuseWrite(path, "record " + std::to_string(row + 1ULL) + " of field '" + name + "' " + what);
    };
    if (column.type == TFieldType::ftFloat) {
      for (std::uint32_t row = 0; row < store.RowCount(); ++row)
        if (std::isnan(column.floats[row])) refuseCell(row, "is not a number");
    } else if (column.type == TFieldType::ftBoolean) {
      // Clearing the lowest bit leaves zero only for 0 and 1: 2 stays 2 and -1 becomes -2, so both
      // are refused.
      for (std::uint32_t row = 0; row < store.RowCount(); ++row)
        if ((column.ints[row] & ~1) != 0) refuseCell(row, "is not a boolean");
    }
  }
}

}  // namespace

void WriteTable(ByteSink& sink, const ColumnStore& store, const std::string& path) {
  CheckLoadable(store, path);

  std::vector<std::uint32_t> liveRowList;
  const std::vector<std::uint32_t>* liveRows = nullptr;
  if (store.LiveRowCount() != store.RowCount()) {
    liveRowList.reserve(store.LiveRowCount());
    // Ascending rows keep the stored order. With row 1 of 4 dead the list is {0, 2, 3}, and row 2
    // becomes the second record of the file.
    for (std::uint32_t row = 0; row < store.RowCount(); ++row)
      if (!store.IsDead(row)) liveRowList.push_back(row);
    liveRows = &liveRowList;
  }

  const std::string header = EncodeHeader(store, store.LiveRowCount());
  sink.Write(header.data(), header.size());
  for (int columnIndex = 0; columnIndex < store.FieldCount(); ++columnIndex) {
    const Column& column = store.Col(columnIndex);
    WriteLiveValues(sink, column.nulls, liveRows);
    // The default covers integers, dates and booleans, which all live in `ints`.
    switch (column.type) {
      case TFieldType::ftString:
        WriteText(sink, column, store.Field(columnIndex), liveRows, path);
        break;
      case TFieldType::ftFloat: WriteLiveValues(sink, column.floats, liveRows); break;
      default: WriteLiveValues(sink, column.ints, liveRows); break;
    }
  }
}

}  // namespace tablefile
