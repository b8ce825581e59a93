#include "index/RowOrder.h"

#include <algorithm>
#include <numeric>

#include "index/IndexBuild.h"

namespace {

constexpr std::uint32_t kSampleStride = 64;

// The first of n entries (in key order) for which goesRight is false, without branches to
// mispredict: searches go to keys in no order.
template <class Entry, class GoesRight>
std::size_t BlockSearch(const Entry* entries, std::size_t n, const GoesRight& goesRight) {
  if (n == 0) return 0;
  const Entry* base = entries;
  while (n > 1) {
    const std::size_t half = n / 2;
    base = goesRight(base[half - 1]) ? base + half : base;
    n -= half;
  }
  return static_cast<std::size_t>(base - entries) + (goesRight(*base) ? 1 : 0);
}

template <class Entry>
void BuildSamples(const std::vector<Entry>& base, std::vector<std::vector<Entry>>& samples) {
  // Level 0 samples every kSampleStride-th entry, each further level every kSampleStride-th
  // entry of the one below, up to a level that is a single block.
  samples.clear();
  const std::vector<Entry>* below = &base;
  while (below->size() > kSampleStride) {
    std::vector<Entry> level;
    for (std::size_t i = 0; i < below->size(); i += kSampleStride) level.push_back((*below)[i]);
    samples.push_back(std::move(level));
    below = &samples.back();
  }
}

// The first position of `base` for which goesRight is false, found from the top level of samples
// down: at each level the bound lies in one block of at most kSampleStride entries, after the
// sample before it and at or before the sample after it.
template <class Entry, class GoesRight>
std::size_t LeveledBound(const std::vector<Entry>& base,
                         const std::vector<std::vector<Entry>>& samples,
                         const GoesRight& goesRight) {
  std::size_t first = 0;
  std::size_t last = samples.empty() ? base.size() : samples.back().size();
  for (std::size_t level = samples.size() + 1; level-- > 0;) {
    const std::vector<Entry>& entries = level == 0 ? base : samples[level - 1];
    // The block's cache lines are fetched together, so that its search waits for memory once
    // rather than at every step.
    const char* end = reinterpret_cast<const char*>(entries.data() + last);
    for (auto line = reinterpret_cast<const char*>(entries.data() + first); line < end; line += 64)
      __builtin_prefetch(line);
    const std::size_t bound = first + BlockSearch(entries.data() + first, last - first, goesRight);
    if (level == 0) return bound;
    const std::size_t belowSize = level == 1 ? base.size() : samples[level - 2].size();
    first = bound == 0 ? 0 : (bound - 1) * kSampleStride + 1;
    last = std::min(belowSize, bound * kSampleStride);
  }
  return 0;  // not reached: level 0 returns
}

const Dictionary& DictionaryOf(const ColumnStore& store, int field) {
  return store.Col(field).text.dict;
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
  coded_ = false;
  codes_ = {};
  prefixes_ = {};
  rankSamples_ = {};
  prefixSamples_ = {};
  samplesStale_ = true;
}

std::vector<TIndexSortStep> RowOrder::MakeIndexed(const ColumnStore& store,
                                                  std::vector<int> fields) {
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
  const Column& lead = store.Col(fields_[0]);
  coded_ = lead.type == TFieldType::ftString && lead.text.encoding == TextEncoding::kDictionary;
  codes_ = std::move(index.codes);
  prefixes_ = std::move(index.prefixes);
  rankSamples_ = {};
  prefixSamples_ = {};
  samplesStale_ = true;
  return std::move(index.steps);
}

RowOrder::LeadKey RowOrder::CellLeadKey(const ColumnStore& store, const Cell& cell) const {
  if (coded_) {
    if (cell.null) return LeadKey{{}, 1, true};  // the empty text: code 0, rank 0
    const Dictionary::Place place = DictionaryOf(store, fields_[0]).Find(cell.s);
    return LeadKey{{}, 2 * std::uint64_t{place.rank} + (place.found ? 1 : 0), true};
  }
  const TFieldType type = store.Field(fields_[0]).type;
  const KeyPrefix prefix = CellPrefix(type, cell);
  return LeadKey{prefix, 0, PrefixIsExact(type, prefix)};
}

RowOrder::LeadKey RowOrder::RowLeadKey(const ColumnStore& store, std::uint32_t row) const {
  const Column& column = store.Col(fields_[0]);
  if (coded_)
    return LeadKey{{}, 2 * std::uint64_t{column.text.dict.Rank(column.text.Code(row))} + 1, true};
  const KeyPrefix prefix = StoredPrefix(column, row);
  return LeadKey{prefix, 0, PrefixIsExact(column.type, prefix)};
}

bool RowOrder::LeadEqualAt(const ColumnStore& store, const LeadKey& key,
                           std::uint32_t position) const {
  if (coded_)
    return 2 * std::uint64_t{DictionaryOf(store, fields_[0]).Rank(codes_[position])} + 1 ==
           key.coded;
  return prefixes_[position] == key.prefix;
}

void RowOrder::RebuildSamples(const ColumnStore& store) const {
  if (!coded_) {
    if (samplesStale_) BuildSamples(prefixes_, prefixSamples_);
    samplesStale_ = false;
    return;
  }
  const Dictionary& dict = DictionaryOf(store, fields_[0]);
  if (!samplesStale_ && samplesGeneration_ == dict.RankGeneration()) return;
  const std::uint32_t* ranks = dict.Ranks();
  rankSamples_.clear();
  if (codes_.size() > kSampleStride) {
    std::vector<std::uint32_t> level;
    for (std::size_t i = 0; i < codes_.size(); i += kSampleStride)
      level.push_back(ranks[codes_[i]]);
    rankSamples_.push_back(std::move(level));
    while (rankSamples_.back().size() > kSampleStride) {
      std::vector<std::uint32_t> upper;
      const std::vector<std::uint32_t>& below = rankSamples_.back();
      for (std::size_t i = 0; i < below.size(); i += kSampleStride) upper.push_back(below[i]);
      rankSamples_.push_back(std::move(upper));
    }
  }
  samplesGeneration_ = dict.RankGeneration();
  samplesStale_ = false;
}

std::uint32_t RowOrder::LeadBound(const ColumnStore& store, const LeadKey& key, bool after,
                                  std::uint32_t lo, std::uint32_t hi) const {
  if (lo >= hi) return lo;
  RebuildSamples(store);
  std::size_t bound;
  if (coded_) {
    const std::uint32_t* ranks = DictionaryOf(store, fields_[0]).Ranks();
    const std::uint64_t sought = key.coded;
    const auto goesRight = [=](std::uint64_t entry) {
      return (entry < sought) | (after & (entry == sought));
    };
    // As LeveledBound, but the sample levels hold ranks and the positions codes.
    std::size_t first = 0;
    std::size_t last = rankSamples_.empty() ? codes_.size() : rankSamples_.back().size();
    for (std::size_t level = rankSamples_.size(); level-- > 0;) {
      const std::vector<std::uint32_t>& entries = rankSamples_[level];
      const std::size_t at =
          first + BlockSearch(entries.data() + first, last - first, [&](std::uint32_t rank) {
            return goesRight(2 * std::uint64_t{rank} + 1);
          });
      const std::size_t belowSize = level == 0 ? codes_.size() : rankSamples_[level - 1].size();
      first = at == 0 ? 0 : (at - 1) * kSampleStride + 1;
      last = std::min(belowSize, at * kSampleStride);
    }
    const char* end = reinterpret_cast<const char*>(codes_.data() + last);
    for (auto line = reinterpret_cast<const char*>(codes_.data() + first); line < end; line += 64)
      __builtin_prefetch(line);
    bound = first + BlockSearch(codes_.data() + first, last - first, [&](std::uint32_t code) {
              return goesRight(2 * std::uint64_t{ranks[code]} + 1);
            });
  } else {
    const KeyPrefix sought = key.prefix;
    bound = LeveledBound(prefixes_, prefixSamples_, [=](const KeyPrefix& entry) {
      const bool below =
          (entry.hi < sought.hi) | ((entry.hi == sought.hi) & (entry.lo < sought.lo));
      const bool equal = (entry.hi == sought.hi) & (entry.lo == sought.lo);
      return below | (after & equal);
    });
  }
  return std::clamp(static_cast<std::uint32_t>(bound), lo, hi);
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
  const Cell& first = (*key.cells)[static_cast<std::size_t>(fields_[0])];
  if (coded_) {
    // The entry's value itself, rather than the sought text's place in the dictionary.
    const std::string_view value = DictionaryOf(store, fields_[0]).Value(codes_[position]);
    if (first.null ? !value.empty() : value != first.s) return false;
    return CompareFieldsAt(store, key, 1, position) == 0;
  }
  const LeadKey lead = CellLeadKey(store, first);
  if (!LeadEqualAt(store, lead, position)) return false;
  return CompareFieldsAt(store, key, lead.exact ? 1 : 0, position) == 0;
}

std::uint32_t RowOrder::Bound(const ColumnStore& store, const SearchKey& key, bool after,
                              std::uint32_t lo, std::uint32_t hi) const {
  if (key.count == 0 || lo >= hi) return after ? hi : lo;
  const LeadKey lead = CellLeadKey(store, (*key.cells)[static_cast<std::size_t>(fields_[0])]);
  const std::uint32_t begin = LeadBound(store, lead, false, lo, hi);
  if (begin == hi || !LeadEqualAt(store, lead, begin)) return begin;
  if (key.count == 1 && lead.exact) return after ? LeadBound(store, lead, true, begin, hi) : begin;
  // Within the run of equal lead keys the rest of the key decides.
  const std::uint32_t end = LeadBound(store, lead, true, begin, hi);
  return SearchRun(begin, end, after, [&](std::uint32_t position) {
    return CompareFieldsAt(store, key, lead.exact ? 1 : 0, position);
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
  const LeadKey lead = RowLeadKey(store, row);
  const std::uint32_t size = Size();
  const std::uint32_t begin = LeadBound(store, lead, false, 0, size);
  if (begin == size || !LeadEqualAt(store, lead, begin)) return begin;
  const std::uint32_t end = LeadBound(store, lead, true, begin, size);
  return SearchRun(begin, end, false, [&](std::uint32_t position) {
    return CompareRowAt(store, row, lead.exact ? 1 : 0, position);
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
  if (!Indexed()) return;
  const Column& lead = store.Col(fields_[0]);
  if (coded_)
    codes_.insert(codes_.begin() + position, lead.text.Code(row));
  else
    prefixes_.insert(prefixes_.begin() + position, StoredPrefix(lead, row));
  samplesStale_ = true;
}

void RowOrder::FollowEncoding(const ColumnStore& store) {
  if (!coded_ || store.Col(fields_[0]).text.encoding == TextEncoding::kDictionary) return;
  const Column& lead = store.Col(fields_[0]);
  prefixes_.resize(rows_.size());
  for (std::size_t i = 0; i < rows_.size(); ++i) prefixes_[i] = StoredPrefix(lead, rows_[i]);
  coded_ = false;
  codes_ = {};
  rankSamples_ = {};
  samplesStale_ = true;
}

void RowOrder::EraseAt(std::uint32_t position) {
  if (identity_) Materialise();
  rows_.erase(rows_.begin() + position);
  if (!Indexed()) return;
  if (coded_)
    codes_.erase(codes_.begin() + position);
  else
    prefixes_.erase(prefixes_.begin() + position);
  samplesStale_ = true;
}
