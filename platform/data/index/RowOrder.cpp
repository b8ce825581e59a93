#include "index/RowOrder.h"

#include <algorithm>
#include <numeric>

#include "index/IndexBuild.h"

namespace {

constexpr std::uint32_t kSampleStride = 64;

// The first of n prefixes (ascending) that is not below `key` (after: above it), without
// branches to mispredict: searches go to keys in no order.
std::size_t PrefixSearch(const KeyPrefix* prefixes, std::size_t n, const KeyPrefix& key,
                         bool after) {
  if (n == 0) return 0;
  const auto goesRight = [&](const KeyPrefix& entry) {
    const bool below = (entry.hi < key.hi) | ((entry.hi == key.hi) & (entry.lo < key.lo));
    const bool equal = (entry.hi == key.hi) & (entry.lo == key.lo);
    return below | (after & equal);
  };
  const KeyPrefix* base = prefixes;
  while (n > 1) {
    const std::size_t half = n / 2;
    base = goesRight(base[half - 1]) ? base + half : base;
    n -= half;
  }
  return static_cast<std::size_t>(base - prefixes) + (goesRight(*base) ? 1 : 0);
}

}  // namespace

void RowOrder::MakePhysical(const ColumnStore& store) {
  std::vector<std::uint32_t> rows;
  const bool identity = store.LiveRowCount() == store.RowCount();
  if (!identity) {
    rows.reserve(store.LiveRowCount());
    for (std::uint32_t row = 0; row < store.RowCount(); ++row)
      if (!store.IsDead(row)) rows.push_back(row);
  }
  fields_.clear();
  distinct_.clear();
  distinctAmongFirst_.clear();
  identity_ = identity;
  identityCount_ = identity ? store.RowCount() : 0;
  rows_ = std::move(rows);
  prefixes_ = {};
  samples_ = {};
  samplesStale_ = true;
}

void RowOrder::MakeIndexed(const ColumnStore& store, std::vector<int> fields) {
  distinct_.clear();
  distinctAmongFirst_.assign(1, 0);
  for (const int field : fields) {
    if (std::find(distinct_.begin(), distinct_.end(), field) == distinct_.end())
      distinct_.push_back(field);
    distinctAmongFirst_.push_back(static_cast<int>(distinct_.size()));
  }
  BuiltIndex index = BuildIndex(store, distinct_);
  fields_ = std::move(fields);
  identity_ = false;
  identityCount_ = 0;
  rows_ = std::move(index.rows);
  prefixes_ = std::move(index.prefixes);
  samples_ = {};
  samplesStale_ = true;
}

std::uint32_t RowOrder::PrefixBound(const KeyPrefix& prefix, bool after, std::uint32_t lo,
                                    std::uint32_t hi) const {
  if (lo >= hi) return lo;
  if (samplesStale_) {
    // Level 0 samples every kSampleStride-th prefix, each further level every kSampleStride-th
    // entry of the one below, up to a level that is a single block.
    samples_.clear();
    const std::vector<KeyPrefix>* below = &prefixes_;
    while (below->size() > kSampleStride) {
      std::vector<KeyPrefix> level;
      for (std::size_t i = 0; i < below->size(); i += kSampleStride) level.push_back((*below)[i]);
      samples_.push_back(std::move(level));
      below = &samples_.back();
    }
    samplesStale_ = false;
  }
  // From the top level down, the bound at each level lies in one block of at most
  // kSampleStride entries: after the sample before it and at or before the sample after it.
  std::size_t first = 0;
  std::size_t last = samples_.empty() ? prefixes_.size() : samples_.back().size();
  for (std::size_t level = samples_.size() + 1; level-- > 0;) {
    const std::vector<KeyPrefix>& entries = level == 0 ? prefixes_ : samples_[level - 1];
    // The block's cache lines are fetched together, so that its search waits for memory once
    // rather than at every step.
    const char* end = reinterpret_cast<const char*>(entries.data() + last);
    for (auto line = reinterpret_cast<const char*>(entries.data() + first); line < end; line += 64)
      __builtin_prefetch(line);
    const std::size_t bound =
        first + PrefixSearch(entries.data() + first, last - first, prefix, after);
    if (level == 0) return std::clamp(static_cast<std::uint32_t>(bound), lo, hi);
    const std::size_t belowSize = level == 1 ? prefixes_.size() : samples_[level - 2].size();
    first = bound == 0 ? 0 : (bound - 1) * kSampleStride + 1;
    last = std::min(belowSize, bound * kSampleStride);
  }
  return lo;  // not reached: level 0 returns
}

template <class Compare>
std::uint32_t RowOrder::SearchRun(std::uint32_t begin, std::uint32_t end, bool after,
                                  Compare compare) {
  while (begin < end) {
    const std::uint32_t mid = begin + (end - begin) / 2;
    const int c = compare(mid);
    if (after ? c >= 0 : c > 0)
      begin = mid + 1;
    else
      end = mid;
  }
  return begin;
}

int RowOrder::CompareFieldsAt(const ColumnStore& store, const SearchKey& key, int first,
                              std::uint32_t position) const {
  const std::uint32_t row = rows_[position];
  // A key on the first n fields holds a value for each distinct field among them (a repeated
  // field's cell is the one cell of that field).
  const int distinct = distinctAmongFirst_[static_cast<std::size_t>(key.count)];
  for (int k = first; k < distinct; ++k) {
    const int field = distinct_[static_cast<std::size_t>(k)];
    const int c =
        CompareCellStored(store.Col(field), (*key.cells)[static_cast<std::size_t>(field)], row);
    if (c != 0) return c;
  }
  return 0;
}

bool RowOrder::EqualAt(const ColumnStore& store, const SearchKey& key,
                       std::uint32_t position) const {
  if (key.count == 0) return true;
  const int first = fields_[0];
  const TFieldType type = store.Field(first).type;
  const KeyPrefix prefix = CellPrefix(type, (*key.cells)[static_cast<std::size_t>(first)]);
  if (prefixes_[position] != prefix) return false;
  return CompareFieldsAt(store, key, PrefixIsExact(type, prefix) ? 1 : 0, position) == 0;
}

std::uint32_t RowOrder::Bound(const ColumnStore& store, const SearchKey& key, bool after,
                              std::uint32_t lo, std::uint32_t hi) const {
  if (key.count == 0 || lo >= hi) return after ? hi : lo;
  const int first = fields_[0];
  const TFieldType type = store.Field(first).type;
  const KeyPrefix prefix = CellPrefix(type, (*key.cells)[static_cast<std::size_t>(first)]);
  const std::uint32_t begin = PrefixBound(prefix, false, lo, hi);
  if (begin == hi || prefixes_[begin] != prefix) return begin;
  const bool exact = PrefixIsExact(type, prefix);
  if (key.count == 1 && exact) return after ? PrefixBound(prefix, true, begin, hi) : begin;
  // Within the run of equal prefixes the rest of the key decides.
  const std::uint32_t end = PrefixBound(prefix, true, begin, hi);
  return SearchRun(begin, end, after, [&](std::uint32_t position) {
    return CompareFieldsAt(store, key, exact ? 1 : 0, position);
  });
}

int RowOrder::CompareRowAt(const ColumnStore& store, std::uint32_t row, int first,
                           std::uint32_t position) const {
  const std::uint32_t other = rows_[position];
  for (std::size_t k = static_cast<std::size_t>(first); k < distinct_.size(); ++k) {
    const int c = CompareStored(store.Col(distinct_[k]), row, other);
    if (c != 0) return c;
  }
  return row < other ? -1 : (row > other ? 1 : 0);
}

std::uint32_t RowOrder::PlaceOf(const ColumnStore& store, std::uint32_t row) const {
  if (identity_) return std::min(row, identityCount_);
  if (!Indexed())
    return static_cast<std::uint32_t>(std::lower_bound(rows_.begin(), rows_.end(), row) -
                                      rows_.begin());
  const int first = fields_[0];
  const KeyPrefix prefix = StoredPrefix(store.Col(first), row);
  const std::uint32_t size = Size();
  const std::uint32_t begin = PrefixBound(prefix, false, 0, size);
  if (begin == size || prefixes_[begin] != prefix) return begin;
  const std::uint32_t end = PrefixBound(prefix, true, begin, size);
  const int from = PrefixIsExact(store.Field(first).type, prefix) ? 1 : 0;
  return SearchRun(begin, end, false, [&](std::uint32_t position) {
    return CompareRowAt(store, row, from, position);
  });
}

void RowOrder::Materialise() {
  rows_.resize(identityCount_);
  std::iota(rows_.begin(), rows_.end(), 0u);
  identity_ = false;
  identityCount_ = 0;
}

void RowOrder::InsertAt(const ColumnStore& store, std::uint32_t position, std::uint32_t row) {
  if (identity_ && position == identityCount_ && row == identityCount_) {
    ++identityCount_;
    return;
  }
  if (identity_) Materialise();
  rows_.insert(rows_.begin() + position, row);
  if (Indexed()) {
    prefixes_.insert(prefixes_.begin() + position, StoredPrefix(store.Col(fields_[0]), row));
    samplesStale_ = true;
  }
}

void RowOrder::EraseAt(std::uint32_t position) {
  if (identity_) Materialise();
  rows_.erase(rows_.begin() + position);
  if (Indexed()) {
    prefixes_.erase(prefixes_.begin() + position);
    samplesStale_ = true;
  }
}
