#include "IndexBuild.h"

#include <algorithm>
#include <array>

#include "KeyOrder.h"

// The sort is by field, last field first, each pass stable, so that the final order is by the
// whole key with ties left in physical order. One pass is an LSD radix sort of {prefix, row}
// entries on the 8-byte prefix, skipping the bytes in which every entry agrees, followed, for
// text only, by a stable comparison sort of each run of equal prefixes whose texts may differ
// beyond their first 8 bytes.

namespace {

struct SortEntry {
  std::uint64_t key;
  std::uint32_t row;
  std::uint32_t length;  // text length capped at 9: equal keys with equal lengths up to 8 are
                         // equal texts, so such runs need no comparison sort
};

struct RowKey {
  std::uint64_t key;
  std::uint32_t length;
};

void RadixSort(std::vector<SortEntry>& entries, std::vector<SortEntry>& scratch) {
  const std::size_t count = entries.size();
  std::array<std::array<std::uint32_t, 256>, 8> histogram{};
  for (const SortEntry& entry : entries)
    for (int digit = 0; digit < 8; ++digit) ++histogram[digit][(entry.key >> (8 * digit)) & 0xff];
  scratch.resize(count);
  for (int digit = 0; digit < 8; ++digit) {
    auto& buckets = histogram[digit];
    if (std::any_of(buckets.begin(), buckets.end(), [&](std::uint32_t n) { return n == count; }))
      continue;
    std::uint32_t offset = 0;
    for (std::uint32_t& bucket : buckets) {
      const std::uint32_t n = bucket;
      bucket = offset;
      offset += n;
    }
    const int shift = 8 * digit;
    for (const SortEntry& entry : entries) scratch[buckets[(entry.key >> shift) & 0xff]++] = entry;
    entries.swap(scratch);
  }
}

void SortTextRuns(const Column& column, std::vector<SortEntry>& entries) {
  const auto text = [&](std::uint32_t row) {
    return column.nulls[row] ? std::string_view() : column.Str(row);
  };
  const std::size_t count = entries.size();
  for (std::size_t begin = 0; begin < count;) {
    std::size_t end = begin + 1;
    bool sameLengths = true;
    while (end < count && entries[end].key == entries[begin].key) {
      sameLengths = sameLengths && entries[end].length == entries[begin].length;
      ++end;
    }
    const bool allEqual = sameLengths && entries[begin].length <= 8;
    if (end - begin > 1 && !allEqual)
      std::stable_sort(entries.begin() + static_cast<std::ptrdiff_t>(begin),
                       entries.begin() + static_cast<std::ptrdiff_t>(end),
                       [&](const SortEntry& a, const SortEntry& b) {
                         return text(a.row) < text(b.row);
                       });
    begin = end;
  }
}

// Keys of one column for every row, read in physical order so that the column is read once,
// front to back, whatever order the rows are in when they are gathered.
std::vector<RowKey> KeysByRow(const Column& column, std::uint32_t rowCount) {
  std::vector<RowKey> keys(rowCount);
  const bool isText = column.type == TFieldType::ftString;
  for (std::uint32_t row = 0; row < rowCount; ++row) {
    std::uint32_t length = 0;
    if (isText && !column.nulls[row]) length = std::min<std::uint32_t>(column.strings[row].length, 9);
    keys[row] = RowKey{StoredPrefix(column, row), length};
  }
  return keys;
}

}  // namespace

void BuildIndex(const ColumnStore& store, const std::vector<int>& fields,
                std::vector<std::uint32_t>& rows, std::vector<std::uint64_t>& prefix) {
  rows.clear();
  rows.reserve(store.LiveRowCount());
  for (std::uint32_t row = 0; row < store.RowCount(); ++row)
    if (!store.IsDead(row)) rows.push_back(row);

  std::vector<SortEntry> entries(rows.size()), scratch;
  for (auto field = fields.rbegin(); field != fields.rend(); ++field) {
    const Column& column = store.Col(*field);
    {
      const std::vector<RowKey> keys = KeysByRow(column, store.RowCount());
      for (std::size_t i = 0; i < rows.size(); ++i) {
        const RowKey& key = keys[rows[i]];
        entries[i] = SortEntry{key.key, rows[i], key.length};
      }
    }
    RadixSort(entries, scratch);
    if (column.type == TFieldType::ftString) SortTextRuns(column, entries);
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = entries[i].row;
  }
  prefix.resize(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) prefix[i] = entries[i].key;
}
