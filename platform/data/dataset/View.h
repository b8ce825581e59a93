#pragma once
// TClientDataSet::View: what the cursor walks and what RecNo and RecordCount count. The order of
// the live rows, the range in force, the filter's expression and its matches. Nested in the
// dataset so that it may hold the ViewBounds the dataset's inline steps read (ClientDataSet.h):
// the dataset sees them const, and only these functions write them.
//
// Invariants:
//  - `order_` holds every live row once, physical or by the active index (RowOrder.h);
//    bounds_.indexed says which.
//  - [bounds_.low, bounds_.high) is the slice of order positions the range in force admits: by
//    the key buffers' applied bounds (KeyBuffers.h) while Ranged(), the whole order otherwise.
//  - While bounds_.filtering, `expression_` is present and `matches_` holds the order positions
//    of the slice whose rows satisfy it, ascending, and the view is that list; otherwise the view
//    is the slice and `matches_` is empty.
//  - View position p (from 0) is order position BasePos(p).
//  - bounds_.rows is the order's array of rows from position bounds_.low on (null for the
//    identity), and bounds_.walkable the slice's size while not filtering (else 0): both brought
//    up to date with the slice whenever the order, the range or the filtering changes.
//  - Every change made here moves the cursor state's epoch on (ClientDataSet.h), the table's
//    changes too: a write to the store is followed by FollowEncoding, Erase or Admit.
// Every change made through these functions keeps all of them; when the applied bounds change,
// SetRanged brings the slice into step.
//
// The expression is the dataset's Filter() under its FilterOptions(), parsed and bound to the
// store: absent until a step needs it, and forgotten whenever either changes while filtering is
// off (while it is on, a new one replaces it).
#include <cstdint>
#include <memory>
#include <vector>

#include "ClientDataSet.h"
#include "dataset/KeyBuffers.h"
#include "filter/FilterExpression.h"
#include "index/RowOrder.h"
#include "store/ColumnStore.h"

class TClientDataSet::View {
 public:
  // Physical order, no range, no filter. The store, the keys and the cursor state, which the view
  // tells of its changes (CursorState::Moved), must outlive the view.
  View(const ColumnStore& store, const KeyBuffers& keys, CursorState& walk);
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  const ViewBounds& Bounds() const { return bounds_; }
  const RowOrder& Order() const { return order_; }
  bool Ranged() const { return ranged_; }
  bool Filtering() const { return bounds_.filtering; }
  const std::vector<std::uint32_t>& Matches() const { return matches_; }
  bool HasExpression() const { return expression_ != nullptr; }
  // REQUIRES: HasExpression().
  const FilterExpression& Expression() const { return *expression_; }

  std::uint32_t Count() const {
    return bounds_.filtering ? static_cast<std::uint32_t>(matches_.size())
                             : bounds_.high - bounds_.low;
  }
  std::uint32_t SliceSize() const { return bounds_.high - bounds_.low; }
  std::uint32_t BasePos(std::uint32_t p) const {
    return bounds_.filtering ? matches_[p] : bounds_.low + p;
  }
  std::uint32_t RowAt(std::uint32_t p) const { return order_.RowAt(BasePos(p)); }
  // The view position of order position q, or of the first view record after it (Count() when
  // none).
  std::uint32_t ViewPosFrom(std::uint32_t q) const;
  // The same for the place of a row in the order (RowOrder::PlaceOf).
  std::uint32_t ViewPosOfRow(std::uint32_t row) const;
  // The view position of the first record whose key, on the first key.count index fields, is
  // not less than the key (after = false) or greater than it (after = true); Count() when none.
  // REQUIRES: Order().Indexed().
  std::uint32_t Seek(const SearchKey& key, bool after) const {
    return ViewPosFrom(order_.Bound(store_, key, after, bounds_.low, bounds_.high));
  }
  // The view position of the first record holding the key on the first key.count index
  // fields, or Count() when none does. REQUIRES: Order().Indexed().
  std::uint32_t SeekEqual(const SearchKey& key) const {
    const RowOrder::Place place = order_.Seek(store_, key, bounds_.low, bounds_.high);
    if (!bounds_.filtering) return place.holds ? place.position - bounds_.low : Count();
    return FilteredEqual(key, place);
  }
  // The rows at view positions [p, p + n) of the unfiltered slice as an array, valid until the
  // next call.
  const std::uint32_t* SliceRows(std::uint32_t p, std::uint32_t n);

  // --- The view as a whole, rebuilt ---
  // The order of the index on `indexFields` (physical when empty), the range lifted. The old
  // index goes before the new one is built: with a very large table two side by side would not
  // fit beside it. A build that fails leaves the physical order, the view rebuilt on it.
  // Returns how the build sorted (none for the physical order).
  std::vector<TIndexSortStep> ChangeOrder(std::vector<int> indexFields);
  // The key buffers' applied bounds in force (also after they changed), or no range.
  void SetRanged(bool ranged);
  // REQUIRES: HasExpression() to switch on.
  void SetFiltering(bool filtering);
  // A new expression, over which the view is filtered when filtering is on.
  void UseExpression(std::unique_ptr<FilterExpression> expression);
  // REQUIRES: !Filtering().
  void ForgetExpression() { expression_.reset(); }

  // --- Edits, each kept in step by binary search: never a rebuild ---
  // After cells were written (RowOrder::FollowEncoding).
  void FollowEncoding() {
    walk_.Moved();
    order_.FollowEncoding(store_);
  }
  // The row at order position q leaves the order.
  void Erase(std::uint32_t q);
  // A row into the order at its place, and into the view when the range and the filter admit
  // it; returns its order position.
  std::uint32_t Admit(std::uint32_t row);
  // The row at order position q changed in place (its key did not): out of the filtered view
  // when the expression no longer admits it.
  void Recheck(std::uint32_t q);

 private:
  std::uint32_t FilteredEqual(const SearchKey& key, const RowOrder::Place& place) const;
  void ComputeSlice();
  void BuildMatches();
  void Rebuild() {
    ComputeSlice();
    if (bounds_.filtering) BuildMatches();
  }

  const ColumnStore& store_;
  const KeyBuffers& keys_;
  CursorState& walk_;
  ViewBounds bounds_;
  RowOrder order_;
  bool ranged_ = false;
  std::unique_ptr<FilterExpression> expression_;
  std::vector<std::uint32_t> matches_;
  std::vector<std::uint32_t> blockRows_;  // SliceRows's array where the order has none
};
