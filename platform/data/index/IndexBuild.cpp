#include "index/IndexBuild.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <numeric>

#include "index/KeyOrder.h"

// An index led by a dictionary-coded text is sorted most significant field first: one counting
// pass over that field's codes by rank puts each value's rows together, ties in physical order,
// and gives where each value's run begins (the index keeps that table for its searches); then
// each run is sorted on the other fields on its own, so that a sort needs room for the keys of
// the largest run, not of the table.
//
// Otherwise, and within a run, the sort is by field, last field first, each pass stable, so that
// the final order is by the whole key with ties left in physical order.
//
// Fields whose keys are small numbers are sorted together in one pass: a dictionary-coded
// text's key is its value's rank, an integer's, date's or boolean's its value (33 bits, 0 for
// empty), a float's its 64-bit order key. Adjacent such fields are packed, the first the most
// significant, into one key of up to 64 bits, and the rows sorted on it by LSD radix passes (a
// single counting pass when the key has 16 bits or fewer, as a dictionary of up to 65,536
// values or two small ones together have).
//
// Other text is sorted on its key prefix (16 bytes) the same way, skipping the bytes in which
// every entry agrees. Texts whose prefixes agree and that are too long for the prefix to tell
// apart are then sorted, run by run, on the prefix of their next 15 bytes, and by comparison
// once a run is small or its texts are very long. A run of the first field's values this small
// is sorted by comparison too.

namespace {

// --- packed keys ---------------------------------------------------------------------------

bool Packable(const Column& column) {
  return column.type != TFieldType::ftString || column.text.encoding == TextEncoding::kDictionary;
}

unsigned KeyBits(const Column& column) {
  switch (column.type) {
    case TFieldType::ftString:
      return std::max(1u, static_cast<unsigned>(std::bit_width(column.text.dict.Size() - 1)));
    case TFieldType::ftFloat:
      return 64;
    default:
      return 33;
  }
}

// ORs each position's key of `column`, shifted, into keyAt(i), for positions below count.
// rows == nullptr: position = row.
template <class Key, class KeyAt>
void AddKeys(const Column& column, unsigned shift, const std::uint32_t* rows, std::size_t count,
             const KeyAt& keyAt) {
  const auto rowAt = [rows](std::size_t i) {
    return rows ? rows[i] : static_cast<std::uint32_t>(i);
  };
  switch (column.type) {
    case TFieldType::ftString: {
      const std::uint32_t* ranks = column.text.dict.Ranks();
      column.text.WithCodes([&](const auto* codes) {
        for (std::size_t i = 0; i < count; ++i)
          keyAt(i) |= static_cast<Key>(static_cast<Key>(ranks[codes[rowAt(i)]]) << shift);
      });
      break;
    }
    case TFieldType::ftFloat:
      for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t row = rowAt(i);
        keyAt(i) |= static_cast<Key>(column.IsNull(row) ? 0 : FloatKey(column.floats[row]))
                    << shift;
      }
      break;
    default:
      for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t row = rowAt(i);
        keyAt(i) |= static_cast<Key>(column.IsNull(row) ? 0 : IntKey(column.ints[row])) << shift;
      }
      break;
  }
}

template <class Key>
struct KeyedRow {
  Key key;
  std::uint32_t row;
};

// Stable LSD radix sort of `entries` on the low `bits` bits of their keys, in passes of at most
// 11 bits; a pass in which every entry has the same digit is skipped. Returns the passes made.
template <class Key>
int RadixSortKeyed(std::vector<KeyedRow<Key>>& entries, unsigned bits) {
  const unsigned passes = (bits + 10) / 11;
  const unsigned digitBits = (bits + passes - 1) / passes;
  const std::size_t buckets = std::size_t{1} << digitBits;
  const Key mask = static_cast<Key>(buckets - 1);
  std::vector<std::uint32_t> histogram(passes * buckets, 0);
  for (const KeyedRow<Key>& entry : entries)
    for (unsigned pass = 0; pass < passes; ++pass)
      ++histogram[pass * buckets + ((entry.key >> (pass * digitBits)) & mask)];
  std::vector<KeyedRow<Key>> scratch(entries.size());
  int made = 0;
  for (unsigned pass = 0; pass < passes; ++pass) {
    std::uint32_t* counts = histogram.data() + pass * buckets;
    if (std::any_of(counts, counts + buckets, [&](std::uint32_t n) { return n == entries.size(); }))
      continue;
    ++made;
    std::uint32_t offset = 0;
    for (std::size_t b = 0; b < buckets; ++b) {
      const std::uint32_t n = counts[b];
      counts[b] = offset;
      offset += n;
    }
    const unsigned shift = pass * digitBits;
    for (const KeyedRow<Key>& entry : entries)
      scratch[counts[(entry.key >> shift) & mask]++] = entry;
    entries.swap(scratch);
  }
  return made;
}

// Sorts values ascending in place, most significant digit first: the bits above `top` are
// equal already. Each pass counts a digit of up to 12 bits and moves every value into its
// digit's bucket by cycles of swaps, then the buckets are sorted on the digits below; small
// buckets are sorted by comparison. No second buffer: this is the sort for the largest tables.
void SortValuesInPlace(std::uint64_t* values, std::size_t count, int top) {
  constexpr std::size_t kSmall = 256;
  if (count <= kSmall || top <= 0) {
    std::sort(values, values + count);
    return;
  }
  // About eight values a bucket: fewer buckets than values, so that counting them pays.
  const int digitBits = std::min({top, 12, static_cast<int>(std::bit_width(count)) - 3});
  const int shift = top - digitBits;
  const std::size_t buckets = std::size_t{1} << digitBits;
  const std::uint64_t mask = buckets - 1;
  std::vector<std::size_t> next(buckets + 1, 0), end(buckets, 0);
  for (std::size_t i = 0; i < count; ++i) ++next[((values[i] >> shift) & mask) + 1];
  for (std::size_t b = 0; b < buckets; ++b) next[b + 1] += next[b];
  for (std::size_t b = 0; b < buckets; ++b) end[b] = next[b + 1];
  for (std::size_t b = 0; b < buckets; ++b) {
    while (next[b] < end[b]) {
      std::uint64_t value = values[next[b]];
      std::size_t home = (value >> shift) & mask;
      while (home != b) {  // carry the value home, taking the one that was there
        std::swap(value, values[next[home]++]);
        home = (value >> shift) & mask;
      }
      values[next[b]++] = value;
    }
  }
  std::size_t begin = 0;
  for (std::size_t b = 0; b < buckets; ++b) {
    SortValuesInPlace(values + begin, end[b] - begin, shift);
    begin = end[b];
  }
}

// Sorts `rows` (stably) on the fields [first, last] of `fields`, packed into keys of `bits`
// bits, and says how. Memory is what bounds the largest tables, so while the keyed entries exist
// the rows do not: they are taken back from the entries.
template <class Key>
TIndexSortStep SortPacked(const ColumnStore& store, const std::vector<int>& fields,
                          std::size_t first, std::size_t last, unsigned bits, RowList& rows,
                          bool physical, bool inPlace) {
  const std::size_t count = rows.size();
  const std::uint32_t* order = physical && count == store.RowCount() ? nullptr : rows.data();
  TIndexSortStep step;
  step.fields.assign(fields.begin() + static_cast<std::ptrdiff_t>(first),
                     fields.begin() + static_cast<std::ptrdiff_t>(last) + 1);
  step.keyBits = bits;
  if (const Column& only = store.Col(fields[first]);
      first == last && only.type == TFieldType::ftString)
    step.distinct = only.text.dict.Size();
  const auto packInto = [&](const auto& keyAt) {
    unsigned shift = 0;
    for (std::size_t k = last + 1; k-- > first;) {
      const Column& column = store.Col(fields[k]);
      AddKeys<Key>(column, shift, order, count, keyAt);
      shift += KeyBits(column);
    }
  };
  if (bits <= 16) {
    // One counting pass: no entries to build, the keys read twice.
    std::vector<Key> keys(count, 0);
    packInto([&](std::size_t i) -> Key& { return keys[i]; });
    std::vector<std::uint32_t> starts((std::size_t{1} << bits) + 1, 0);
    for (const Key key : keys) ++starts[static_cast<std::size_t>(key) + 1];
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    if (!order) RowList().swap(rows);  // the identity, made again below
    RowList sorted(count);
    for (std::size_t i = 0; i < count; ++i)
      sorted[starts[static_cast<std::size_t>(keys[i])]++] =
          order ? order[i] : static_cast<std::uint32_t>(i);
    rows.swap(sorted);
    step.kind = TIndexSortKind::isCounting;
    return step;
  }
  if (sizeof(Key) <= 4 && inPlace) {
    // The key above, and below it what breaks ties: the row itself in physical order (rows
    // ascend then), else the position in the order so far. One 8-byte value a row, sorted in
    // place.
    std::vector<std::uint64_t> values(count);
    for (std::size_t i = 0; i < count; ++i)
      values[i] = physical ? rows[i] : static_cast<std::uint32_t>(i);
    unsigned shift = 32;
    for (std::size_t k = last + 1; k-- > first;) {
      const Column& column = store.Col(fields[k]);
      AddKeys<std::uint64_t>(column, shift, order, count,
                             [&](std::size_t i) -> std::uint64_t& { return values[i]; });
      shift += KeyBits(column);
    }
    if (physical) RowList().swap(rows);
    SortValuesInPlace(values.data(), count, static_cast<int>(32 + bits));
    if (physical) {
      rows.resize(count);
      for (std::size_t i = 0; i < count; ++i) rows[i] = static_cast<std::uint32_t>(values[i]);
    } else {
      RowList sorted(count);
      for (std::size_t i = 0; i < count; ++i)
        sorted[i] = rows[static_cast<std::uint32_t>(values[i])];
      rows.swap(sorted);
    }
    step.kind = TIndexSortKind::isRadixInPlace;
    return step;
  }
  std::vector<KeyedRow<Key>> entries(count);
  for (std::size_t i = 0; i < count; ++i)
    entries[i] = KeyedRow<Key>{0, order ? order[i] : static_cast<std::uint32_t>(i)};
  packInto([&](std::size_t i) -> Key& { return entries[i].key; });
  RowList().swap(rows);
  step.kind = TIndexSortKind::isRadix;
  step.passes = RadixSortKeyed(entries, bits);
  rows.resize(count);
  for (std::size_t i = 0; i < count; ++i) rows[i] = entries[i].row;
  return step;
}

// --- text prefixes -------------------------------------------------------------------------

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

// Sorts `rows` (stably) on one field by its key prefix; `prefixes`, when given, receives the
// prefix at each sorted position.
void SortByPrefix(const ColumnStore& store, const Column& column, RowList& rows, bool physical,
                  PrefixList* prefixes) {
  std::vector<SortEntry> entries(rows.size());
  // Rows in ascending order, or few of the table's (a run of the first field's values), are read
  // where they are.
  if (physical || rows.size() < store.RowCount() / 2) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const KeyPrefix prefix = StoredPrefix(column, rows[i]);
      entries[i] = SortEntry{prefix.hi, prefix.lo, rows[i]};
    }
  } else {
    // Most of the table in no order: the column read front to back once, then gathered.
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
  if (prefixes) {
    prefixes->resize(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
      (*prefixes)[i] = KeyPrefix{entries[i].hi, entries[i].lo};
  }
}

// --- sorting on fields ----------------------------------------------------------------------

// Sorts `rows` (stably) on fields [from, fields.size()), the last first, and appends how to
// `steps`. `physical`: the rows ascend. The first field's prefixes go to `leadPrefixes` when it
// is sorted on them.
void SortOnFields(const ColumnStore& store, const std::vector<int>& fields, std::size_t from,
                  RowList& rows, bool physical, bool inPlace, PrefixList* leadPrefixes,
                  std::vector<TIndexSortStep>& steps) {
  for (std::size_t last = fields.size(); last-- > from;) {
    const Column& column = store.Col(fields[last]);
    if (!Packable(column)) {
      SortByPrefix(store, column, rows, physical, last == 0 ? leadPrefixes : nullptr);
      TIndexSortStep step;
      step.kind = TIndexSortKind::isTextPrefix;
      step.fields = {fields[last]};
      steps.push_back(std::move(step));
    } else {
      // The packable fields before this one that fit with it in 64 bits.
      std::size_t first = last;
      unsigned bits = KeyBits(column);
      while (first > from && Packable(store.Col(fields[first - 1])) &&
             bits + KeyBits(store.Col(fields[first - 1])) <= 64)
        bits += KeyBits(store.Col(fields[--first]));
      if (bits <= 16)
        steps.push_back(
            SortPacked<std::uint16_t>(store, fields, first, last, bits, rows, physical, inPlace));
      else if (bits <= 32)
        steps.push_back(
            SortPacked<std::uint32_t>(store, fields, first, last, bits, rows, physical, inPlace));
      else
        steps.push_back(
            SortPacked<std::uint64_t>(store, fields, first, last, bits, rows, physical, inPlace));
      last = first;
    }
    physical = false;
  }
}

// The rows of one run of the first field's values, ascending, sorted on the other fields: by
// comparison when the run is small, else as a table is.
void SortRun(const ColumnStore& store, const std::vector<int>& fields, std::uint32_t* run,
             std::size_t count, bool inPlace, std::vector<TIndexSortStep>& steps) {
  if (count <= kComparisonSortRun) {
    std::sort(run, run + count, [&](std::uint32_t a, std::uint32_t b) {
      for (std::size_t k = 1; k < fields.size(); ++k)
        if (const int c = CompareStored(store.Col(fields[k]), a, b); c != 0) return c < 0;
      return a < b;
    });
    TIndexSortStep step;
    step.kind = TIndexSortKind::isComparison;
    step.fields.assign(fields.begin() + 1, fields.end());
    steps.push_back(std::move(step));
    return;
  }
  RowList rows(run, run + count);
  SortOnFields(store, fields, 1, rows, true, inPlace, nullptr, steps);
  std::copy(rows.begin(), rows.end(), run);
}

// The live rows in the order of a dictionary-coded field's ranks, ties in physical order, by
// one counting pass over its codes; `starts` receives the first position of each rank and last
// the row count.
TIndexSortStep CountingSortByCode(const ColumnStore& store, int field, RowList& rows,
                                  std::vector<std::uint32_t>& starts) {
  const Column& column = store.Col(field);
  const Dictionary& dict = column.text.dict;
  const std::uint32_t* ranks = dict.Ranks();
  const bool anyDead = store.LiveRowCount() != store.RowCount();
  starts.assign(std::size_t{dict.Size()} + 1, 0);
  rows.resize(store.LiveRowCount());
  column.text.WithCodes([&](const auto* codes) {
    for (std::uint32_t row = 0; row < store.RowCount(); ++row)
      if (!anyDead || !store.IsDead(row)) ++starts[std::size_t{ranks[codes[row]]} + 1];
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
    for (std::uint32_t row = 0; row < store.RowCount(); ++row)
      if (!anyDead || !store.IsDead(row)) rows[next[ranks[codes[row]]]++] = row;
  });
  TIndexSortStep step;
  step.kind = TIndexSortKind::isCounting;
  step.fields = {field};
  step.keyBits = KeyBits(column);
  step.distinct = dict.Size();
  return step;
}

}  // namespace

BuiltIndex BuildIndex(const ColumnStore& store, const std::vector<int>& fields,
                      std::uint32_t sortInPlaceFrom) {
  const bool inPlace = store.LiveRowCount() >= sortInPlaceFrom;
  BuiltIndex index;
  RowList& rows = index.rows;
  const Column& lead = store.Col(fields[0]);
  if (lead.type == TFieldType::ftString && lead.text.encoding == TextEncoding::kDictionary) {
    // Most significant field first: the runs of the first field's values, then each run on its
    // own, so that no more than the largest run's keys are held beside the rows.
    index.steps.push_back(CountingSortByCode(store, fields[0], rows, index.starts));
    if (fields.size() == 1) return index;
    std::uint32_t largest = 0;
    for (std::uint32_t rank = 1; rank + 1 < index.starts.size(); ++rank)
      if (index.starts[rank + 1] - index.starts[rank] >
          index.starts[largest + 1] - index.starts[largest])
        largest = rank;
    std::vector<TIndexSortStep> runSteps, unnoted;
    for (std::uint32_t rank = 0; rank + 1 < index.starts.size(); ++rank) {
      const std::uint32_t begin = index.starts[rank], end = index.starts[rank + 1];
      if (end - begin > 1)
        SortRun(store, fields, rows.data() + begin, end - begin, inPlace,
                rank == largest ? runSteps : unnoted);
      unnoted.clear();
    }
    for (TIndexSortStep& step : runSteps) {
      step.inRuns = true;
      index.steps.push_back(std::move(step));
    }
    return index;
  }

  if (store.LiveRowCount() == store.RowCount()) {
    rows.resize(store.RowCount());
    std::iota(rows.begin(), rows.end(), 0u);
  } else {
    rows.reserve(store.LiveRowCount());
    for (std::uint32_t row = 0; row < store.RowCount(); ++row)
      if (!store.IsDead(row)) rows.push_back(row);
  }
  PrefixList keptPrefixes;
  SortOnFields(store, fields, 0, rows, true, inPlace, &keptPrefixes, index.steps);
  if (!keptPrefixes.empty() || rows.empty()) {
    index.prefixes = std::move(keptPrefixes);
  } else {
    index.prefixes.resize(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) index.prefixes[i] = StoredPrefix(lead, rows[i]);
  }
  return index;
}
