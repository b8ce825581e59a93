#include "index/IndexBuild.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "index/KeyOrder.h"

// The sort is by field, last field first, each pass stable, so that the final order is by the
// whole key with ties left in physical order. One pass is an LSD radix sort of {prefix, row}
// entries on the key prefix (8 bytes, 16 for text), skipping the bytes in which every entry
// agrees. Texts whose prefixes agree and that are too long for the prefix to tell apart are
// then sorted, run by run, on the prefix of their next 15 bytes in the same way, and by
// comparison once a run is small or its texts are very long.

namespace {

struct SortEntry {
  std::uint64_t hi;
  std::uint64_t lo;
  std::uint32_t row;
};

// Runs this small are sorted by comparison: a radix pass costs its histograms whatever the size.
constexpr std::size_t kComparisonSortRun = 256;
constexpr std::size_t kMaxRadixOffset = 16 * kTextPrefixBytes;

void RadixSort(SortEntry* entries, std::size_t count, bool withLo) {
  std::array<std::array<std::uint32_t, 256>, 16> histogram{};
  for (std::size_t i = 0; i < count; ++i) {
    for (int d = 0; d < 8; ++d) ++histogram[8 + d][(entries[i].hi >> (8 * d)) & 0xff];
    if (withLo)
      for (int d = 0; d < 8; ++d) ++histogram[d][(entries[i].lo >> (8 * d)) & 0xff];
  }
  std::vector<SortEntry> scratch(count);
  SortEntry* from = entries;
  SortEntry* to = scratch.data();
  for (int digit = withLo ? 0 : 8; digit < 16; ++digit) {
    auto& buckets = histogram[static_cast<std::size_t>(digit)];
    if (std::any_of(buckets.begin(), buckets.end(), [&](std::uint32_t n) { return n == count; }))
      continue;
    std::uint32_t offset = 0;
    for (std::uint32_t& bucket : buckets) {
      const std::uint32_t n = bucket;
      bucket = offset;
      offset += n;
    }
    const int shift = 8 * (digit % 8);
    const bool low = digit < 8;
    for (std::size_t i = 0; i < count; ++i) {
      const SortEntry& entry = from[i];
      to[buckets[((low ? entry.lo : entry.hi) >> shift) & 0xff]++] = entry;
    }
    std::swap(from, to);
  }
  if (from != entries) std::memcpy(entries, from, count * sizeof(SortEntry));
}

void SortTextRuns(const Column& column, SortEntry* entries, std::size_t count, std::size_t offset);

// Sorts a run of entries whose texts agree in their first `offset` bytes.
void ResolveRun(const Column& column, SortEntry* run, std::size_t count, std::size_t offset) {
  std::vector<SortEntry> deeper(run, run + count);
  if (count <= kComparisonSortRun || offset >= kMaxRadixOffset) {
    std::stable_sort(deeper.begin(), deeper.end(), [&](const SortEntry& a, const SortEntry& b) {
      return StoredText(column, a.row).substr(offset) < StoredText(column, b.row).substr(offset);
    });
  } else {
    for (SortEntry& entry : deeper) {
      const KeyPrefix prefix = TextPrefix(StoredText(column, entry.row), offset);
      entry.hi = prefix.hi;
      entry.lo = prefix.lo;
    }
    RadixSort(deeper.data(), count, true);
    SortTextRuns(column, deeper.data(), count, offset);
  }
  // Only the rows go back: the run's own prefixes are equal and stay as they were.
  for (std::size_t i = 0; i < count; ++i) run[i].row = deeper[i].row;
}

void SortTextRuns(const Column& column, SortEntry* entries, std::size_t count, std::size_t offset) {
  for (std::size_t begin = 0; begin < count;) {
    std::size_t end = begin + 1;
    while (end < count && entries[end].hi == entries[begin].hi &&
           entries[end].lo == entries[begin].lo)
      ++end;
    const bool longTexts = (entries[begin].lo & 0xff) == kTextPrefixBytes;
    if (end - begin > 1 && longTexts)
      ResolveRun(column, entries + begin, end - begin, offset + kTextPrefixBytes);
    begin = end;
  }
}

}  // namespace

BuiltIndex BuildIndex(const ColumnStore& store, const std::vector<int>& fields) {
  BuiltIndex index;
  std::vector<std::uint32_t>& rows = index.rows;
  rows.reserve(store.LiveRowCount());
  for (std::uint32_t row = 0; row < store.RowCount(); ++row)
    if (!store.IsDead(row)) rows.push_back(row);

  std::vector<SortEntry> entries(rows.size());
  bool physicalOrder = true;
  for (auto field = fields.rbegin(); field != fields.rend(); ++field) {
    const Column& column = store.Col(*field);
    if (physicalOrder) {
      for (std::size_t i = 0; i < rows.size(); ++i) {
        const KeyPrefix prefix = StoredPrefix(column, rows[i]);
        entries[i] = SortEntry{prefix.hi, prefix.lo, rows[i]};
      }
    } else {
      // Read the column front to back once, then gather in the current order.
      std::vector<KeyPrefix> byRow(store.RowCount());
      for (std::uint32_t row = 0; row < store.RowCount(); ++row)
        byRow[row] = StoredPrefix(column, row);
      for (std::size_t i = 0; i < rows.size(); ++i) {
        const KeyPrefix& prefix = byRow[rows[i]];
        entries[i] = SortEntry{prefix.hi, prefix.lo, rows[i]};
      }
    }
    const bool text = column.type == TFieldType::ftString;
    RadixSort(entries.data(), entries.size(), text);
    if (text) SortTextRuns(column, entries.data(), entries.size(), 0);
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = entries[i].row;
    physicalOrder = false;
  }
  index.prefixes.resize(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i)
    index.prefixes[i] = KeyPrefix{entries[i].hi, entries[i].lo};
  return index;
}
