/*
 * Maps positions to rows, in physical order or sorted by index fields, and finds, inserts and
 * erases places in that order. A physical order without dead rows is held as a bare count until an
 * edit breaks the match between position and row number. An indexed order keeps prefix_ parallel
 * to rows_, with a sparse sample of it rebuilt on the first search after a change. Searches narrow
 * by prefix, then compare columns only within a run of equal prefixes. Searching by a key with
 * fields needs MakeIndexed first.
 */
#include "RowOrder.h"

#include <algorithm>
#include <numeric>

#include "IndexBuild.h"
#include "KeyOrder.h"

namespace {
constexpr std::uint32_t kSampleStride = 64;
}

void RowOrder::MakePhysical(const ColumnStore& store) {
  std::vector<std::uint32_t> rows;
  const bool identity = store.LiveRowCount() == store.RowCount();
  if (!identity) {
    rows.reserve(store.LiveRowCount());
    for (std::uint32_t row = 0; row < store.RowCount(); ++row)
      if (!store.IsDead(row)) rows.push_back(row);
  }
  fields_.clear();
  identity_ = identity;
  identityCount_ = identity ? store.RowCount() : 0;
  rows_ = std::move(rows);
  prefix_ = {};
  samples_ = {};
  samplesStale_ = true;
}

void RowOrder::MakeIndexed(const ColumnStore& store, std::vector<int> fields) {
  std::vector<std::uint32_t> rows;
  std::vector<std::uint64_t> prefix;
  // Builds into locals, so an exception here leaves the previous order intact.
  BuildIndex(store, fields, rows, prefix);
  fields_ = std::move(fields);
  identity_ = false;
  identityCount_ = 0;
  rows_ = std::move(rows);
  prefix_ = std::move(prefix);
  samples_ = {};
  samplesStale_ = true;
}

std::uint32_t RowOrder::PrefixBound(std::uint64_t key, bool after, std::uint32_t lo,
                                    std::uint32_t hi) const {
  if (lo >= hi) return lo;
  if (samplesStale_) {
    samples_.clear();
    for (std::size_t i = 0; i < prefix_.size(); i += kSampleStride) samples_.push_back(prefix_[i]);
    samplesStale_ = false;
  }
  // The samples, small enough to stay in cache, narrow the search to one block of 64 prefixes.
  const auto sample = after ? std::upper_bound(samples_.begin(), samples_.end(), key)
                            : std::lower_bound(samples_.begin(), samples_.end(), key);
  // Counts the samples that lie before the bound, so the bound is past sample block - 1 and no
  // later than sample block. With 200 prefixes and block 2, positions 65 to 127 are searched, and
  // finding nothing there yields 128, the next sample's own position. Block 0 means even the first
  // prefix is not before the bound, which leaves 0.
  const std::size_t block = static_cast<std::size_t>(sample - samples_.begin());
  std::uint32_t bound = 0;
  if (block > 0) {
    const auto first = prefix_.begin() + static_cast<std::ptrdiff_t>((block - 1) * kSampleStride + 1);
    const auto last = prefix_.begin() +
                      static_cast<std::ptrdiff_t>(std::min(prefix_.size(), block * kSampleStride));
    const auto it = after ? std::upper_bound(first, last, key) : std::lower_bound(first, last, key);
    bound = static_cast<std::uint32_t>(it - prefix_.begin());
  }
  // The search covers the whole array, so the result is brought back into the caller's range.
  return std::clamp(bound, lo, hi);
}

std::uint32_t RowOrder::RunEnd(std::uint64_t key, std::uint32_t begin, std::uint32_t hi) const {
  // Galloping: runs are usually short, and a long one costs only its logarithm.
  std::uint32_t known = begin;  // prefix_[p] == key for every p < known
  std::uint64_t step = 1;
  std::uint64_t probe = begin;
  // Probes begin, then begin + 1, + 2, + 4, + 8. For a run at 10 to 14, the probe at 14 matches
  // and the one at 18 does not, so only 15 to 17 remain to be searched.
  while (probe < hi && prefix_[probe] == key) {
    known = static_cast<std::uint32_t>(probe + 1);
    probe = begin + step;
    step *= 2;
  }
  const auto last = prefix_.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(probe, hi));
  return static_cast<std::uint32_t>(
      std::upper_bound(prefix_.begin() + known, last, key) - prefix_.begin());
}

int RowOrder::CompareAt(const ColumnStore& store, const SearchKey& key,
                        std::uint32_t position) const {
  const std::uint32_t row = rows_[position];
  for (int k = 0; k < key.count; ++k) {
    const int field = fields_[static_cast<std::size_t>(k)];
    // Cells are indexed by field number, not by place in the key. Fields beyond key.count are
    // ignored, so a partial key equals every row that shares its leading fields.
    const int c = CompareCellStored(store.Col(field), (*key.cells)[static_cast<std::size_t>(field)], row);
    if (c != 0) return c;
  }
  return 0;
}

// Returns the first position in lo..hi whose row is not below the key, or with after the first one
// above it. For stored values 3, 5, 5, 8 and key 5 that is 1 and 3. An empty key equals every row,
// hence lo and hi.
std::uint32_t RowOrder::Bound(const ColumnStore& store, const SearchKey& key, bool after,
                              std::uint32_t lo, std::uint32_t hi) const {
  if (key.count == 0 || lo >= hi) return after ? hi : lo;
  const int first = fields_[0];
  const std::uint64_t prefix =
      CellPrefix(store.Field(first).type, (*key.cells)[static_cast<std::size_t>(first)]);
  const std::uint32_t begin = PrefixBound(prefix, false, lo, hi);
  // No row shares the prefix, so none equals the key and both bounds coincide.
  if (begin == hi || prefix_[begin] != prefix) return begin;
  const std::uint32_t end = RunEnd(prefix, begin, hi);
  if (key.count == 1 && PrefixIsExact(store.Field(first).type)) return after ? end : begin;
  // Within the run the prefixes agree; the full key decides.
  std::uint32_t low = begin, high = end;
  while (low < high) {
    const std::uint32_t mid = low + (high - low) / 2;
    const int c = CompareAt(store, key, mid);
    if (after ? c >= 0 : c > 0)
      low = mid + 1;
    else
      high = mid;
  }
  return low;
}

int RowOrder::CompareRowAt(const ColumnStore& store, std::uint32_t row,
                           std::uint32_t position) const {
  const std::uint32_t other = rows_[position];
  for (int field : fields_) {
    const int c = CompareStored(store.Col(field), row, other);
    if (c != 0) return c;
  }
  // Equal keys fall back to the row number, the same tie order BuildIndex leaves, so each row has
  // exactly one place.
  return row < other ? -1 : (row > other ? 1 : 0);
}

// Gives the position a row holds, or the one it would take if absent. In an indexed order the
// place comes from the values now in the store, so it matches the held position only while the
// row's key fields are unchanged since it was placed.
std::uint32_t RowOrder::PlaceOf(const ColumnStore& store, std::uint32_t row) const {
  if (identity_) return std::min(row, identityCount_);
  if (!Indexed())
    return static_cast<std::uint32_t>(std::lower_bound(rows_.begin(), rows_.end(), row) -
                                      rows_.begin());
  const std::uint64_t prefix = StoredPrefix(store.Col(fields_[0]), row);
  const std::uint32_t size = Size();
  const std::uint32_t begin = PrefixBound(prefix, false, 0, size);
  if (begin == size || prefix_[begin] != prefix) return begin;
  std::uint32_t low = begin, high = RunEnd(prefix, begin, size);
  while (low < high) {
    const std::uint32_t mid = low + (high - low) / 2;
    if (CompareRowAt(store, row, mid) > 0)
      low = mid + 1;
    else
      high = mid;
  }
  return low;
}

void RowOrder::Materialise() {
  rows_.resize(identityCount_);
  std::iota(rows_.begin(), rows_.end(), 0u);
  identity_ = false;
  identityCount_ = 0;
}

void RowOrder::InsertAt(const ColumnStore& store, std::uint32_t position, std::uint32_t row) {
  // Appending the next row number keeps the pattern: with a count of 5, row 5 at position 5 only
  // raises the count to 6.
  if (identity_ && position == identityCount_ && row == identityCount_) {
    ++identityCount_;
    return;
  }
  if (identity_) Materialise();
  rows_.insert(rows_.begin() + position, row);
  if (Indexed()) {
    // The prefix goes in at the same position as the row, since searches read both arrays by one
    // index.
    prefix_.insert(prefix_.begin() + position, StoredPrefix(store.Col(fields_[0]), row));
    samplesStale_ = true;
  }
}

void RowOrder::EraseAt(std::uint32_t position) {
  // Even erasing the last position writes the row list out first.
  if (identity_) Materialise();
  rows_.erase(rows_.begin() + position);
  if (Indexed()) {
    prefix_.erase(prefix_.begin() + position);
    samplesStale_ = true;
  }
}
