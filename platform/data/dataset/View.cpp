// The view: the range's slice of the order, the filter's list of matches, and the edits that keep
// both in step.
#include "dataset/View.h"

#include <algorithm>
#include <numeric>
#include <utility>

TClientDataSet::View::View(const ColumnStore& store, const KeyBuffers& keys, CursorState& walk)
    : store_(store), keys_(keys), walk_(walk) {
  order_.MakePhysical(store_);
  ComputeSlice();
}

std::uint32_t TClientDataSet::View::ViewPosFrom(std::uint32_t q) const {
  if (bounds_.filtering)
    return static_cast<std::uint32_t>(std::lower_bound(matches_.begin(), matches_.end(), q) -
                                      matches_.begin());
  return std::clamp(q, bounds_.low, bounds_.high) - bounds_.low;
}

// The first match at or after the key's first record holds the key when it is that record, or
// when it lies further on among the key's records.
std::uint32_t TClientDataSet::View::FilteredEqual(const SearchKey& key,
                                                  const RowOrder::Place& place) const {
  if (!place.holds) return Count();
  const std::uint32_t p = ViewPosFrom(place.position);
  if (p >= Count()) return Count();
  const std::uint32_t q = matches_[p];
  return q == place.position || order_.EqualAt(store_, key, q) ? p : Count();
}

std::uint32_t TClientDataSet::View::ViewPosOfRow(std::uint32_t row) const {
  return ViewPosFrom(order_.PlaceOf(store_, row));
}

const std::uint32_t* TClientDataSet::View::SliceRows(std::uint32_t p, std::uint32_t n) {
  if (const std::uint32_t* rows = order_.RowData(bounds_.low + p)) return rows;
  blockRows_.resize(n);
  std::iota(blockRows_.begin(), blockRows_.end(), bounds_.low + p);
  return blockRows_.data();
}

// Empty key values order before every filled value (KeyOrder.h), so a bound with an empty
// field admits, as a lower bound, everything from the filled fields before it on, and, as an
// upper bound, only empty values in that field. A bound covering no field does not restrict.
void TClientDataSet::View::ComputeSlice() {
  walk_.Moved();
  const std::uint32_t size = order_.Size();
  bounds_.low = 0;
  bounds_.high = size;
  bounds_.rows = order_.RowData(0);
  bounds_.walkable = bounds_.filtering ? 0 : size;
  if (!ranged_) return;
  const KeyBuffer& start = keys_.AppliedStart();
  const KeyBuffer& end = keys_.AppliedEnd();
  if (start.fieldCount > 0)
    bounds_.low = order_.Bound(store_, start.Search(), start.exclusive, 0, size);
  if (end.fieldCount > 0)
    bounds_.high = order_.Bound(store_, end.Search(), !end.exclusive, 0, size);
  bounds_.high = std::max(bounds_.high, bounds_.low);
  bounds_.rows = order_.RowData(bounds_.low);
  bounds_.walkable = bounds_.filtering ? 0 : bounds_.high - bounds_.low;
}

void TClientDataSet::View::BuildMatches() {
  matches_.clear();
  expression_->SelectPositions(order_.RowData(0), bounds_.low, bounds_.high - bounds_.low,
                               matches_);
}

std::vector<TIndexSortStep> TClientDataSet::View::ChangeOrder(std::vector<int> indexFields) {
  order_.MakePhysical(store_);
  ranged_ = false;
  const auto settle = [&] {
    bounds_.indexed = order_.Indexed();
    Rebuild();
  };
  std::vector<TIndexSortStep> steps;
  try {
    if (!indexFields.empty()) steps = order_.MakeIndexed(store_, std::move(indexFields));
  } catch (...) {
    settle();
    throw;
  }
  settle();
  return steps;
}

void TClientDataSet::View::SetRanged(bool ranged) {
  ranged_ = ranged;
  Rebuild();
}

void TClientDataSet::View::SetFiltering(bool filtering) {
  bounds_.filtering = filtering;
  if (!filtering) matches_ = {};
  Rebuild();
}

void TClientDataSet::View::UseExpression(std::unique_ptr<FilterExpression> expression) {
  expression_ = std::move(expression);
  if (bounds_.filtering) Rebuild();
}

void TClientDataSet::View::Erase(std::uint32_t q) {
  order_.EraseAt(q);
  if (bounds_.filtering) {
    auto it = std::lower_bound(matches_.begin(), matches_.end(), q);
    if (it != matches_.end() && *it == q) it = matches_.erase(it);
    for (; it != matches_.end(); ++it) --*it;
  }
  ComputeSlice();
}

std::uint32_t TClientDataSet::View::Admit(std::uint32_t row) {
  const std::uint32_t q = order_.PlaceOf(store_, row);
  order_.InsertAt(store_, q, row);
  auto it = matches_.end();
  if (bounds_.filtering) {
    it = std::lower_bound(matches_.begin(), matches_.end(), q);
    for (auto later = it; later != matches_.end(); ++later) ++*later;
  }
  ComputeSlice();
  if (bounds_.filtering && q >= bounds_.low && q < bounds_.high && expression_->Matches(row))
    matches_.insert(it, q);
  return q;
}

void TClientDataSet::View::Recheck(std::uint32_t q) {
  walk_.Moved();  // the row's cells changed
  if (!bounds_.filtering || expression_->Matches(order_.RowAt(q))) return;
  const auto it = std::lower_bound(matches_.begin(), matches_.end(), q);
  if (it != matches_.end() && *it == q) matches_.erase(it);
}
