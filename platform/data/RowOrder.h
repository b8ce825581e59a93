#pragma once
// RowOrder: the live rows in the order the view walks them, physical or by an index.
//
// Invariants:
//  - Every live row of the store appears exactly once; dead rows never.
//  - Physical order: rows ascending. While the store has no dead rows the order is the identity
//    and holds no array (opening a table costs nothing per row).
//  - Index order: rows sorted by the key fields (KeyOrder.h), ties by row number; prefix[i] is
//    the key prefix of fields[0] of rows[i], kept beside the rows so that a binary search reads
//    few cache lines; samples hold every 64th prefix and are rebuilt after an edit, when first
//    needed.
#include <cstdint>
#include <vector>

#include "ColumnStore.h"
#include "FieldValue.h"

// A key to search for: the first `count` index fields, their values taken from `cells` (a
// record-shaped buffer, by field position).
struct SearchKey {
  const RecordBuffer* cells = nullptr;
  int count = 0;
};

class RowOrder {
 public:
  void MakePhysical(const ColumnStore& store);
  // Builds the index of `fields` (not empty).
  void MakeIndexed(const ColumnStore& store, std::vector<int> fields);

  bool Indexed() const { return !fields_.empty(); }
  const std::vector<int>& Fields() const { return fields_; }
  std::uint32_t Size() const { return identity_ ? identityCount_ : static_cast<std::uint32_t>(rows_.size()); }
  std::uint32_t RowAt(std::uint32_t position) const { return identity_ ? position : rows_[position]; }
  // The rows at positions [position, position + n) as an array, or nullptr for the identity.
  const std::uint32_t* RowData(std::uint32_t position) const {
    return identity_ ? nullptr : rows_.data() + position;
  }

  // The first position in [lo, hi) whose key, on the first key.count index fields, is not less
  // than the key (after = false) or greater than it (after = true); hi when there is none.
  // REQUIRES: Indexed(); key.count <= Fields().size().
  std::uint32_t Bound(const ColumnStore& store, const SearchKey& key, bool after, std::uint32_t lo,
                      std::uint32_t hi) const;
  // -1, 0 or 1: the key against the row at `position`, on the first key.count fields.
  int CompareAt(const ColumnStore& store, const SearchKey& key, std::uint32_t position) const;

  // The position of a row of the order, or the position a row not in it takes by its key and
  // number.
  std::uint32_t PlaceOf(const ColumnStore& store, std::uint32_t row) const;
  void InsertAt(const ColumnStore& store, std::uint32_t position, std::uint32_t row);
  void EraseAt(std::uint32_t position);

 private:
  // The lower (after = false) or upper bound of `key` among the prefixes, within [lo, hi).
  std::uint32_t PrefixBound(std::uint64_t key, bool after, std::uint32_t lo, std::uint32_t hi) const;
  // The end of the run of entries from `begin` whose prefix is `key`, within hi.
  std::uint32_t RunEnd(std::uint64_t key, std::uint32_t begin, std::uint32_t hi) const;
  void Materialise();
  int CompareRowAt(const ColumnStore& store, std::uint32_t row, std::uint32_t position) const;

  std::vector<int> fields_;
  bool identity_ = true;
  std::uint32_t identityCount_ = 0;
  std::vector<std::uint32_t> rows_;
  std::vector<std::uint64_t> prefix_;
  mutable std::vector<std::uint64_t> samples_;
  mutable bool samplesStale_ = true;
};
