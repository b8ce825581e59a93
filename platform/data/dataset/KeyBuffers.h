#pragma once
// KeyBuffers: the dataset's keys. The search key and the lower and upper range bounds, which of
// them set-key state edits and what it held before, and the bounds of the range in force.
//
// Invariants:
//  - A key is a record-shaped buffer (a cell per field of the table) covering its first
//    `fieldCount` index fields, with its own KeyExclusive flag. Empty values order before every
//    filled one (KeyOrder.h), so an empty field admits every value in a lower bound and only
//    empty values in an upper one.
//  - One key is the edited one: in set-key state field writes go to it, and out of it it is the
//    one last edited (the search key at first), whose flag KeyExclusive reads. While it is
//    edited, the backup holds what it held before, for Cancel.
//  - The applied bounds are copies, taken when a range is applied: editing a bound changes
//    nothing in force until the range is applied again. The view reads them while a range is in
//    force (View.h).
//  - With an index active only its fields of a key are written (Clear empties every cell when
//    the index changes), so that only they need clearing before a key is filled. Every cell of
//    a key that is not empty has its bit in the key's mayBeFilled.
// Only these functions write the keys; the engine asks them and tells them what happened.
#include <algorithm>
#include <array>
#include <bit>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Variant.h"
#include "index/RowOrder.h"
#include "store/ColumnStore.h"
#include "store/FieldValue.h"

enum KeyIndex : int { kSearchKey = 0, kRangeStart = 1, kRangeEnd = 2 };

struct KeyBuffer {
  RecordBuffer cells;
  int fieldCount = 0;
  bool exclusive = false;
  // The cells that may be filled: bit f for field f, the last bit for every field from 63 on. So
  // that emptying a key reads only those, not the whole record's cells.
  std::uint64_t mayBeFilled = 0;

  SearchKey Search() const { return SearchKey{&cells, fieldCount}; }
  Cell& Written(int field) {
    mayBeFilled |= std::uint64_t{1} << std::min(field, 63);
    return cells[static_cast<std::size_t>(field)];
  }
  // Every cell empty, over the first `count` index fields, not exclusive.
  void Reset(int count) {
    for (std::uint64_t bits = mayBeFilled; bits != 0; bits &= bits - 1) {
      const auto field = static_cast<std::size_t>(std::countr_zero(bits));
      if (field < 63) {
        cells[field].Clear();
      } else {
        for (std::size_t f = 63; f < cells.size(); ++f) cells[f].Clear();
      }
    }
    mayBeFilled = 0;
    fieldCount = count;
    exclusive = false;
  }
};

class KeyBuffers {
 public:
  // Keys shaped for the store's records, each empty over no field. `dataSetName` prefixes the
  // dataset's errors; the store and the name must outlive the keys.
  KeyBuffers(const ColumnStore& store, const std::string& dataSetName);
  KeyBuffers(const KeyBuffers&) = delete;
  KeyBuffers& operator=(const KeyBuffers&) = delete;

  const KeyBuffer& Key(KeyIndex which) const { return keys_[static_cast<std::size_t>(which)]; }
  const KeyBuffer& Edited() const { return Key(edited_); }
  const KeyBuffer& AppliedStart() const { return appliedStart_; }
  const KeyBuffer& AppliedEnd() const { return appliedEnd_; }

  // A new index: every key empty over no field.
  void Clear();
  // The search key from `values`, filling the first index fields in order through each field's
  // text conversion, cut to the field's size as a write is; not exclusive. More values than
  // index fields: "<ds>: List index out of bounds (<index field count>)".
  void FillSearchKey(const std::vector<int>& indexFields, std::span<const Variant> values) {
    Fill(keys_[kSearchKey], indexFields, values);
  }
  // Both range bounds the same way, then their flags; a refused value leaves both as they were.
  void FillRange(const std::vector<int>& indexFields, std::span<const Variant> startValues,
                 std::span<const Variant> endValues, bool startExclusive, bool endExclusive);

  // Set-key state begins on `which`, backed up first, and emptied over `fieldCount` index fields
  // when `clear`.
  void BeginEdit(KeyIndex which, bool clear, int fieldCount);
  // Set-key state ends: the edited key kept (commit) or back to its backup.
  void EndEdit(bool commit);
  // A field of the edited key written through the field's text or variant conversion, cut to
  // its size; the key then covers the index fields up to the field's position among them
  // (`indexPosition`, -1 for a field outside the index).
  void Write(int field, int indexPosition, std::string_view text);
  void Write(int field, int indexPosition, const Variant& value);
  void SetExclusive(bool exclusive);  // the edited key's flag

  // True when both range bounds equal the applied ones on the index fields, flags included.
  bool BoundsApplied(const std::vector<int>& indexFields) const;
  // The range bounds into force: copied, so that editing them changes nothing applied.
  void ApplyBounds();

 private:
  void Fill(KeyBuffer& key, const std::vector<int>& indexFields,
            std::span<const Variant> values) const;
  KeyBuffer& EditedKey() { return keys_[static_cast<std::size_t>(edited_)]; }

  const ColumnStore& store_;
  const std::string& dataSetName_;
  std::array<KeyBuffer, 3> keys_;
  KeyIndex edited_ = kSearchKey;
  KeyBuffer backup_;
  KeyBuffer appliedStart_, appliedEnd_;
};
