/*
 * Keeps the rows of a store in physical order or sorted by fields, and finds positions in that
 * order by bisection. Physical order without dead rows is only a count; otherwise rows_ holds the
 * row at each position. A sorted order keeps one companion for its first field in step with rows_:
 * runs per rank when the field is dictionary-coded, else key prefixes with sampled levels above
 * them. A search finds the run of positions that share the first field's lead key, then compares
 * stored values inside that run only where the lead key does not decide. Const searches still
 * write shared members: the samples, the runs and lastSearch_.
 */
#include "index/RowOrder.h"

#include <algorithm>
#include <numeric>

namespace {

// A block of 64 prefixes of 16 bytes is 1 KiB, or 16 cache lines of 64 bytes.
constexpr std::uint32_t kSampleStride = 64;

// The first of n entries (in key order) for which goesRight is false, without branches to
// mispredict: searches go to keys in no order.
template <class Entry, class GoesRight>
std::size_t BlockSearch(const Entry* entries, std::size_t n, const GoesRight& goesRight) {
  // The final test reads *base, so an empty block must leave here.
  if (n == 0) return 0;
  const Entry* base = entries;
  // Everything before base goes right, and the answer lies within base to base + n. With 5 entries
  // of which the first 3 go right: half 2 moves base to 2, half 1 moves it to 3, the next half 1
  // leaves it, and the last test adds 0, giving 3.
  while (n > 1) {
    const std::size_t half = n / 2;
    base = goesRight(base[half - 1]) ? base + half : base;
    n -= half;
  }
  return static_cast<std::size_t>(base - entries) + (goesRight(*base) ? 1 : 0);
}

// Entry i of a level is entry i * 64 of the one below, which LeveledBound relies on to step down.
// 300,000 prefixes give levels of 4,688, 74 and 2 entries; 64 or fewer give none.
void BuildSamples(const PrefixList& base, std::vector<PrefixList>& samples) {
  // Level 0 samples every kSampleStride-th entry, each further level every kSampleStride-th
  // entry of the one below, up to a level that is a single block.
  samples.clear();
  const PrefixList* below = &base;
  while (below->size() > kSampleStride) {
    PrefixList level;
    level.reserve((below->size() + kSampleStride - 1) / kSampleStride);
    for (std::size_t i = 0; i < below->size(); i += kSampleStride) level.push_back((*below)[i]);
    samples.push_back(std::move(level));
    // push_back may move the levels already stored, so the pointer is taken afresh after each
    // push.
    below = &samples.back();
  }
}

// The first position of `base` for which goesRight is false, found from the top level of samples
// down: at each level the bound lies in one block of at most kSampleStride entries, after the
// sample before it and at or before the sample after it.
template <class GoesRight>
std::size_t LeveledBound(const PrefixList& base, const std::vector<PrefixList>& samples,
                         const GoesRight& goesRight) {
  std::size_t first = 0;
  // Without samples the base itself is the top block and is searched whole.
  std::size_t last = samples.empty() ? base.size() : samples.back().size();
  for (std::size_t level = samples.size() + 1; level-- > 0;) {
    const PrefixList& entries = level == 0 ? base : samples[level - 1];
    // The block's cache lines are fetched together, so that its search waits for memory once
    // rather than at every step.
    const char* end = reinterpret_cast<const char*>(entries.data() + last);
    for (auto line = reinterpret_cast<const char*>(entries.data() + first); line < end; line += 64)
      __builtin_prefetch(line);
    const std::size_t bound = first + BlockSearch(entries.data() + first, last - first, goesRight);
    if (level == 0) return bound;
    const std::size_t belowSize = level == 1 ? base.size() : samples[level - 2].size();
    // If the bound is 3, sample 2 (entry 128 below) goes right and sample 3 (entry 192) does not,
    // so the search goes on in 129 to 191 and may end at 192. A bound of 0 means that even entry 0
    // does not go right: first and last both become 0, and the empty block carries 0 down to the
    // base.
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
  RowList rows;
  // With no dead rows each position equals its row number, so the list stays empty and the count
  // stands for it.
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
  runs_ = {};
  prefixes_ = {};
  samples_ = {};
  samplesStale_ = true;
}

std::vector<TIndexSortStep> RowOrder::MakeIndexed(const ColumnStore& store,
                                                  std::vector<int> fields) {
  // For fields 3, 5, 3 this gives distinct_ 3, 5 and distinctAmongFirst_ 0, 1, 2, 2: a key on all
  // three fields compares two columns. A repeated field cannot change the order, so the sort gets
  // only the distinct ones. fields must not be empty, as BuildIndex and fields_[0] need a first
  // field.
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
  // This flag picks the companion that later calls read, so it must match what BuildIndex filled:
  // starts for a dictionary-coded first field, prefixes for any other.
  coded_ = lead.type == TFieldType::ftString && lead.text.encoding == TextEncoding::kDictionary;
  runs_ = coded_ ? CodeRuns(std::move(index.starts), lead.text.dict) : CodeRuns();
  prefixes_ = std::move(index.prefixes);
  samples_ = {};
  samplesStale_ = true;
  return std::move(index.steps);
}

const CodeRuns& RowOrder::Runs(const ColumnStore& store) const {
  // The runs are indexed by rank, and ranks belong to the dictionary's present contents, so Sync
  // comes before any bound is read.
  runs_.Sync(DictionaryOf(store, fields_[0]));
  return runs_;
}

RowOrder::LeadKey RowOrder::CellLeadKey(const ColumnStore& store, const Cell& cell,
                                        bool placeAbsent) const {
  if (coded_) {
    if (cell.null) return LeadKey{{}, 0, true, true};  // the empty text: code 0, rank 0
    const Dictionary& dict = DictionaryOf(store, fields_[0]);
    // Seek passes false, because a text missing from the dictionary already settles its answer.
    // Bound passes true, because it needs the rank at which the missing text would stand.
    if (!placeAbsent) {
      const std::optional<std::uint32_t> code = dict.Lookup(cell.s);
      return LeadKey{{}, code ? dict.Rank(*code) : 0, code.has_value(), true};
    }
    const Dictionary::Place place = dict.Find(cell.s);
    return LeadKey{{}, place.rank, place.found, true};
  }
  const TFieldType type = store.Field(fields_[0]).type;
  const KeyPrefix prefix = CellPrefix(type, cell);
  return LeadKey{prefix, 0, false, PrefixIsExact(type, prefix)};
}

RowOrder::LeadKey RowOrder::RowLeadKey(const ColumnStore& store, std::uint32_t row) const {
  const Column& column = store.Col(fields_[0]);
  // A stored row's code comes from the dictionary itself, so the key counts as found without a
  // lookup.
  if (coded_) return LeadKey{{}, column.text.dict.Rank(column.text.Code(row)), true, true};
  const KeyPrefix prefix = StoredPrefix(column, row);
  return LeadKey{prefix, 0, false, PrefixIsExact(column.type, prefix)};
}

std::uint32_t RowOrder::PrefixBound(const KeyPrefix& sought, bool after, std::uint32_t lo,
                                    std::uint32_t hi) const {
  if (lo >= hi) return lo;
  // Inserts and erases only set the stale flag, so a batch of them costs one rebuild, at the next
  // prefix search.
  if (samplesStale_) BuildSamples(prefixes_, samples_);
  samplesStale_ = false;
  // Single & and | evaluate both sides, which keeps the test free of the branches that BlockSearch
  // avoids. Equal entries go right only when the position after them is wanted.
  const std::size_t bound = LeveledBound(prefixes_, samples_, [=](const KeyPrefix& entry) {
    const bool below = (entry.hi < sought.hi) | ((entry.hi == sought.hi) & (entry.lo < sought.lo));
    const bool equal = (entry.hi == sought.hi) & (entry.lo == sought.lo);
    return below | (after & equal);
  });
  // The search covers the whole index. As the prefixes are in order, clamping its result gives the
  // bound within lo to hi, and the early return above ensures lo < hi here.
  return std::clamp(static_cast<std::uint32_t>(bound), lo, hi);
}

RowOrder::LeadPlace RowOrder::LeadBegin(const ColumnStore& store, const LeadKey& key,
                                        std::uint32_t lo, std::uint32_t hi) const {
  if (coded_) {
    const CodeRuns& runs = Runs(store);
    // A text the dictionary lacks stands where the first value above it begins (past every
    // value, Begin(Distinct()) is the end of the index).
    const std::uint32_t begin = std::clamp(runs.Begin(key.rank), lo, hi);
    // A known text may still have no row within lo to hi; its clamped run is then empty and holds
    // is false.
    return LeadPlace{begin, key.found && begin < std::clamp(runs.End(key.rank), lo, hi)};
  }
  const std::uint32_t begin = PrefixBound(key.prefix, false, lo, hi);
  return LeadPlace{begin, begin < hi && prefixes_[begin] == key.prefix};
}

std::uint32_t RowOrder::LeadEnd(const ColumnStore& store, const LeadKey& key, std::uint32_t begin,
                                std::uint32_t hi) const {
  if (coded_) return std::clamp(Runs(store).End(key.rank), begin, hi);
  return PrefixBound(key.prefix, true, begin, hi);
}

// compare gives the order of the key against the entry at a position, so a positive result means
// the key lies further right. With after set, equal entries are passed too, and the result is the
// end of the equal ones.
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
  // The caller passes first as 1 when the lead key has already decided the first field, and as 0
  // when only a text's first 15 bytes were compared.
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
    const Dictionary& dict = DictionaryOf(store, fields_[0]);
    std::uint32_t rank = 0;  // the empty text's
    if (!first.null) {
      const std::optional<std::uint32_t> code = dict.Lookup(first.s);
      if (!code) return false;
      rank = dict.Rank(*code);
    }
    const CodeRuns& runs = Runs(store);
    // Being inside the rank's run proves the first field equal, so only the later fields are read.
    if (position < runs.Begin(rank) || position >= runs.End(rank)) return false;
    return CompareFieldsAt(store, key, 1, position) == 0;
  }
  const LeadKey lead = CellLeadKey(store, first, false);
  if (prefixes_[position] != lead.prefix) return false;
  return CompareFieldsAt(store, key, lead.exact ? 1 : 0, position) == 0;
}

std::uint32_t RowOrder::Bound(const ColumnStore& store, const SearchKey& key, bool after,
                              std::uint32_t lo, std::uint32_t hi) const {
  // For prefixes the note takes the width of the range. For a coded field it stays 0 unless the
  // rest of the key has to be bisected within a run.
  lastSearch_ = SearchNote{coded_, coded_ ? 0 : hi - lo};
  if (key.count == 0 || lo >= hi) return after ? hi : lo;
  const LeadKey lead = CellLeadKey(store, (*key.cells)[static_cast<std::size_t>(fields_[0])], true);
  const LeadPlace place = LeadBegin(store, lead, lo, hi);
  // When no entry holds the lead key, its place is the bound both before and after. With leads 10,
  // 20, 20, 30, a key of 25 gives 3 either way, while 20 gives 1 before and, through LeadEnd, 3
  // after.
  if (!place.holds || (key.count == 1 && lead.exact && !after)) return place.begin;
  const std::uint32_t end = LeadEnd(store, lead, place.begin, hi);
  if (key.count == 1 && lead.exact) return end;
  // Within the run of equal lead keys the rest of the key decides.
  if (coded_) lastSearch_.searched = end - place.begin;
  return SearchRun(place.begin, end, after, [&](std::uint32_t position) {
    return CompareFieldsAt(store, key, lead.exact ? 1 : 0, position);
  });
}

RowOrder::Place RowOrder::Seek(const ColumnStore& store, const SearchKey& key, std::uint32_t lo,
                               std::uint32_t hi) const {
  lastSearch_ = SearchNote{coded_, coded_ ? 0 : hi - lo};
  if (key.count == 0 || lo >= hi) return Place{lo, lo < hi};
  const LeadKey lead =
      CellLeadKey(store, (*key.cells)[static_cast<std::size_t>(fields_[0])], false);
  // A text the dictionary lacks is held by no record: where it would stand does not matter.
  if (coded_ && !lead.found) return Place{lo, false};
  const LeadPlace place = LeadBegin(store, lead, lo, hi);
  // A lead key that is not exact goes on even for a single field, as texts of 15 bytes or more can
  // share a prefix and still differ.
  if (!place.holds || (key.count == 1 && lead.exact)) return Place{place.begin, place.holds};
  const std::uint32_t end = LeadEnd(store, lead, place.begin, hi);
  if (coded_) lastSearch_.searched = end - place.begin;
  const int first = lead.exact ? 1 : 0;
  const std::uint32_t position = SearchRun(place.begin, end, false, [&](std::uint32_t p) {
    return CompareFieldsAt(store, key, first, p);
  });
  // The position equals end when every entry of the run is below the key, so it is checked before
  // the row there is read.
  return Place{position, position < end && CompareFieldsAt(store, key, first, position) == 0};
}

int RowOrder::CompareRowAt(const ColumnStore& store, std::uint32_t row, int first,
                           std::uint32_t position) const {
  const std::uint32_t other = rows_[position];
  for (std::size_t k = static_cast<std::size_t>(first); k < distinct_.size(); ++k) {
    const int c = CompareStored(store.Col(distinct_[k]), row, other);
    if (c != 0) return c;
  }
  // The row number breaks ties, so no two rows compare equal. Among equal rows 4 and 9, row 7
  // belongs between them.
  return row < other ? -1 : (row > other ? 1 : 0);
}

// Gives a row's own position if it is in the order, and otherwise the position at which InsertAt
// keeps the order. The row's values must be in the store, as they are compared there.
std::uint32_t RowOrder::PlaceOf(const ColumnStore& store, std::uint32_t row) const {
  if (identity_) return std::min(row, identityCount_);
  if (!Indexed())
    return static_cast<std::uint32_t>(std::lower_bound(rows_.begin(), rows_.end(), row) -
                                      rows_.begin());
  const LeadKey lead = RowLeadKey(store, row);
  const LeadPlace place = LeadBegin(store, lead, 0, Size());
  if (!place.holds) return place.begin;
  const std::uint32_t end = LeadEnd(store, lead, place.begin, Size());
  return SearchRun(place.begin, end, false, [&](std::uint32_t position) {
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
  // Appending the next row number keeps position equal to row, so raising the count is enough. Any
  // other insert needs the written list first.
  if (identity_ && position == identityCount_ && row == identityCount_) {
    ++identityCount_;
    return;
  }
  if (identity_) Materialise();
  rows_.insert(rows_.begin() + position, row);
  if (!Indexed()) return;
  const Column& lead = store.Col(fields_[0]);
  if (coded_) {
    // The row's text may be new to the dictionary, so the runs are synced before its rank is
    // counted in.
    runs_.Sync(lead.text.dict);
    runs_.Inserted(lead.text.dict.Rank(lead.text.Code(row)));
  } else {
    prefixes_.insert(prefixes_.begin() + position, StoredPrefix(lead, row));
    samplesStale_ = true;
  }
}

// Call this once the first column may have left dictionary encoding and before the next search,
// because the coded paths read ranks. Ranks and prefixes follow the same text order, so rows_
// stays as it is and only the prefixes are filled in.
void RowOrder::FollowEncoding(const ColumnStore& store) {
  if (!coded_ || store.Col(fields_[0]).text.encoding == TextEncoding::kDictionary) return;
  const Column& lead = store.Col(fields_[0]);
  prefixes_.resize(rows_.size());
  for (std::size_t i = 0; i < rows_.size(); ++i) prefixes_[i] = StoredPrefix(lead, rows_[i]);
  coded_ = false;
  runs_ = {};
  samplesStale_ = true;
}

void RowOrder::EraseAt(std::uint32_t position) {
  // Taking out a row generally breaks the match of position and row number, so the list is written
  // out first, even when the last row goes.
  if (identity_) Materialise();
  rows_.erase(rows_.begin() + position);
  if (!Indexed()) return;
  if (coded_) {
    runs_.Erased(position);
  } else {
    prefixes_.erase(prefixes_.begin() + position);
    samplesStale_ = true;
  }
}
