#pragma once
// RowOrder: the live rows in the order the view walks them, physical or by an index.
//
// Invariants:
//  - Every live row of the store appears exactly once; dead rows never.
//  - Physical order: rows ascending. While the store has no dead rows the order is the identity
//    and holds no array (opening a table costs nothing per row).
//  - Index order: rows sorted by the key fields (KeyOrder.h), ties by row number. A field named
//    again in the list orders nothing more: it is sorted on and compared once. A search touches
//    the columns only where the first key field cannot decide:
//     - when that field is dictionary-coded, `runs_` (CodeRuns.h) gives where each of its values'
//       records lie: a search looks the sought text up in the dictionary once and reads its run,
//       and the other key fields are decided inside the run;
//     - otherwise the field's key prefix lies beside the rows at each position, with levels of
//       samples over them (every 64th, every 64th of those, ...) that make a search a few blocks
//       of 64 prefixes, one per level, the upper ones staying in cache; they are rebuilt after an
//       edit when first needed.
//  - The arrays start on cache lines (CacheAligned.h).
#include <cstdint>
#include <vector>

#include "index/CodeRuns.h"
#include "index/IndexBuild.h"
#include "index/KeyOrder.h"
#include "store/ColumnStore.h"
#include "store/FieldValue.h"

// A key to search for: the first `count` index fields, their values taken from `cells` (a
// record-shaped buffer, by field position).
struct SearchKey {
  const RecordBuffer* cells = nullptr;
  int count = 0;
};

class RowOrder {
 public:
  void MakePhysical(const ColumnStore& store);
  // Builds the index of `fields` (not empty; a field may repeat, and Fields() keeps it so) and
  // says how it sorted the rows.
  std::vector<TIndexSortStep> MakeIndexed(const ColumnStore& store, std::vector<int> fields);

  bool Indexed() const { return !fields_.empty(); }
  const std::vector<int>& Fields() const { return fields_; }
  std::uint32_t Size() const {
    return identity_ ? identityCount_ : static_cast<std::uint32_t>(rows_.size());
  }
  std::uint32_t RowAt(std::uint32_t position) const {
    return identity_ ? position : rows_[position];
  }
  // The rows at positions [position, position + n) as an array, or nullptr for the identity.
  const std::uint32_t* RowData(std::uint32_t position) const {
    return identity_ ? nullptr : rows_.data() + position;
  }

  // The first position in [lo, hi) whose key, on the first key.count index fields, is not less
  // than the key (after = false) or greater than it (after = true); hi when there is none.
  // REQUIRES: Indexed(); key.count <= Fields().size().
  std::uint32_t Bound(const ColumnStore& store, const SearchKey& key, bool after, std::uint32_t lo,
                      std::uint32_t hi) const;
  // Bound(key, false, lo, hi), and whether the row there holds the key; when it does not, no row
  // does, and `position` may be any in [lo, hi].
  struct Place {
    std::uint32_t position;
    bool holds;
  };
  Place Seek(const ColumnStore& store, const SearchKey& key, std::uint32_t lo,
             std::uint32_t hi) const;
  // True when the row at `position` holds the key on the first key.count fields, decided by
  // the first field's keys alone where they can.
  bool EqualAt(const ColumnStore& store, const SearchKey& key, std::uint32_t position) const;
  // How the last Bound or Seek went: whether the first field's value was found by its code
  // (CodeRuns.h), and over how many positions a binary search ran (of a coded field, among the
  // value's records for the rest of the key; else over [lo, hi)).
  struct SearchNote {
    bool byCode = false;
    std::uint32_t searched = 0;
  };
  const SearchNote& LastSearch() const { return lastSearch_; }

  // The position of a row of the order, or the position a row not in it takes by its key and
  // number.
  std::uint32_t PlaceOf(const ColumnStore& store, std::uint32_t row) const;
  void InsertAt(const ColumnStore& store, std::uint32_t position, std::uint32_t row);
  void EraseAt(std::uint32_t position);
  // After cells were written: a dictionary-coded first field that has become a heap (a
  // dictionary that stopped paying, ColumnStore.h) is searched by key prefixes from now on.
  void FollowEncoding(const ColumnStore& store);

 private:
  // The first field's key of a search or a stored row. Coded: the rank of the value (`rank`)
  // and whether the dictionary holds it (`found`); a text it lacks stands where its rank, that of
  // the first value above it, puts it. Otherwise its prefix.
  struct LeadKey {
    KeyPrefix prefix;    // not coded
    std::uint32_t rank;  // coded
    bool found;          // coded
    bool exact;          // equal lead keys mean equal first fields
  };
  // `placeAbsent`: of a coded field's text that the dictionary lacks, the rank it would take;
  // else its rank is 0 (and `found` false).
  LeadKey CellLeadKey(const ColumnStore& store, const Cell& cell, bool placeAbsent) const;
  LeadKey RowLeadKey(const ColumnStore& store, std::uint32_t row) const;
  // The positions in [lo, hi) whose first field equals the key's, [begin, end), in two steps
  // (a search often needs only the first): LeadBegin, the lead key's place, and whether an entry
  // there holds it; LeadEnd, the end of those entries. REQUIRES for LeadEnd: the entry at begin
  // holds the lead key.
  struct LeadPlace {
    std::uint32_t begin;
    bool holds;
  };
  LeadPlace LeadBegin(const ColumnStore& store, const LeadKey& key, std::uint32_t lo,
                      std::uint32_t hi) const;
  std::uint32_t LeadEnd(const ColumnStore& store, const LeadKey& key, std::uint32_t begin,
                        std::uint32_t hi) const;
  // Not coded: the lower (after = false) or upper bound of the lead key within [lo, hi).
  std::uint32_t PrefixBound(const KeyPrefix& sought, bool after, std::uint32_t lo,
                            std::uint32_t hi) const;
  const CodeRuns& Runs(const ColumnStore& store) const;
  // Over the run [begin, end) of equal lead keys: the first position where compare(position)
  // (the sought key against the entry) is below 0, or not above 0 when !after.
  template <class Compare>
  static std::uint32_t SearchRun(std::uint32_t begin, std::uint32_t end, bool after,
                                 Compare compare);
  int CompareFieldsAt(const ColumnStore& store, const SearchKey& key, int first,
                      std::uint32_t position) const;
  int CompareRowAt(const ColumnStore& store, std::uint32_t row, int first,
                   std::uint32_t position) const;
  void Materialise();

  std::vector<int> fields_;
  std::vector<int> distinct_;            // fields_ without repeats, in order
  std::vector<int> distinctAmongFirst_;  // [n]: how many of distinct_ the first n fields hold
  bool identity_ = true;
  std::uint32_t identityCount_ = 0;
  RowList rows_;
  bool coded_ = false;
  // Coded: brought to the dictionary's ranks by the searches that read them, so mutable.
  mutable CodeRuns runs_;
  // Not coded: the prefix at each position, and the levels of samples, the lowest first.
  PrefixList prefixes_;
  mutable std::vector<PrefixList> samples_;
  mutable bool samplesStale_ = true;
  mutable SearchNote lastSearch_;
};
