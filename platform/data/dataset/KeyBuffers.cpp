// The keys: filling them from values, set-key state's edits and their backup, and the bounds
// applied.
#include "dataset/KeyBuffers.h"

#include <algorithm>
#include <utility>

#include "DBErrors.h"

namespace {

// Fills, edits and compares the keys of searches and ranges. Values enter through Fill or Write,
// which convert them and cut them to the field's size before they are compared with anything. An
// edit runs from BeginEdit through any writes to EndEdit, which relies on the backup BeginEdit
// made. BoundsApplied tells whether ApplyBounds would change anything; for it, two empty cells are
// equal and an empty cell differs from a filled one.
bool SameCell(TFieldType type, const Cell& a, const Cell& b) {
  if (a.null || b.null) return a.null == b.null;
  switch (type) {
    case TFieldType::ftString:
      return a.s == b.s;
    case TFieldType::ftFloat:
      return a.f == b.f;
    default:
      return a.i == b.i;
  }
}

// Compares only the covered fields, so leftovers in later cells don't matter. Cells are addressed
// by field number, not index position: with indexFields {4, 1}, k = 0 compares cell 4.
bool SameBound(const ColumnStore& store, const std::vector<int>& indexFields, const KeyBuffer& a,
               const KeyBuffer& b) {
  if (a.fieldCount != b.fieldCount || a.exclusive != b.exclusive) return false;
  for (int k = 0; k < a.fieldCount; ++k) {
    const auto field = static_cast<std::size_t>(indexFields[static_cast<std::size_t>(k)]);
    if (!SameCell(store.Field(static_cast<int>(field)).type, a.cells[field], b.cells[field]))
      return false;
  }
  return true;
}

}  // namespace

KeyBuffers::KeyBuffers(const ColumnStore& store, const std::string& dataSetName)
    : store_(store), dataSetName_(dataSetName) {
  for (KeyBuffer& key : keys_) key.cells.resize(static_cast<std::size_t>(store.FieldCount()));
  backup_.cells.resize(static_cast<std::size_t>(store.FieldCount()));
}

void KeyBuffers::Clear() {
  for (KeyBuffer& key : keys_) key.Reset(0);
}

void KeyBuffers::Fill(KeyBuffer& key, const std::vector<int>& indexFields,
                      std::span<const Variant> values) const {
  // Checked before any cell is cleared, so too many values leave the key as it was.
  if (values.size() > indexFields.size())
    DatabaseError(dataSetName_,
                  "List index out of bounds (" + std::to_string(indexFields.size()) + ")");
  for (int field : indexFields) key.cells[static_cast<std::size_t>(field)].Clear();
  key.fieldCount = static_cast<int>(values.size());
  key.exclusive = false;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int field = indexFields[i];
    const FieldDef& def = store_.Field(field);
    // Written marks the cell before the conversion runs, so Reset will still empty it if the
    // conversion throws midway.
    Cell& cell = key.Written(field);
    if (const std::string* text = values[i].StringIf())
      TextToCell(def, *text, cell);
    else
      TextToCell(def, VarToStr(values[i]), cell);
    CutToFieldSize(def, cell);  // as a write to the field would be: "CAX" on a size of 2 seeks "CA"
  }
}

void KeyBuffers::FillRange(const std::vector<int>& indexFields,
                           std::span<const Variant> startValues, std::span<const Variant> endValues,
                           bool startExclusive, bool endExclusive) {
  // Works on copies, so a value refused in the second Fill cannot leave the lower bound new and
  // the upper one old.
  KeyBuffer start = keys_[kRangeStart], end = keys_[kRangeEnd];
  Fill(start, indexFields, startValues);
  Fill(end, indexFields, endValues);
  start.exclusive = startExclusive;
  end.exclusive = endExclusive;
  keys_[kRangeStart] = std::move(start);
  keys_[kRangeEnd] = std::move(end);
}

void KeyBuffers::BeginEdit(KeyIndex which, bool clear, int fieldCount) {
  KeyBuffer& key = keys_[static_cast<std::size_t>(which)];
  if (clear) {
    // The key as it was becomes the backup whole, and the key starts empty in the backup's
    // cells: nothing copied.
    std::swap(key, backup_);
    // After the swap these cells hold the previous backup, which must be emptied before the edit
    // starts.
    key.Reset(fieldCount);
  } else {
    backup_ = key;  // assigns into kept capacity: no allocation once warm
  }
  edited_ = which;
}

void KeyBuffers::EndEdit(bool commit) {
  // The swap leaves the abandoned edit in the backup, so a second cancel without a new BeginEdit
  // would bring it back.
  if (!commit) std::swap(EditedKey(), backup_);
}

void KeyBuffers::Write(int field, int indexPosition, std::string_view text) {
  KeyBuffer& key = EditedKey();
  const FieldDef& def = store_.Field(field);
  Cell& cell = key.Written(field);
  TextToCell(def, text, cell);
  CutToFieldSize(def, cell);
  // Coverage only grows: writing index position 2 makes it 3, and writing position 0 later keeps
  // it at 3. A position of -1 gives 0 and changes nothing.
  key.fieldCount = std::max(key.fieldCount, indexPosition + 1);
}

void KeyBuffers::Write(int field, int indexPosition, const Variant& value) {
  KeyBuffer& key = EditedKey();
  const FieldDef& def = store_.Field(field);
  Cell& cell = key.Written(field);
  // A variant is converted directly here, whereas Fill goes through its text form.
  VariantToCell(def, value, cell);
  CutToFieldSize(def, cell);
  key.fieldCount = std::max(key.fieldCount, indexPosition + 1);
}

void KeyBuffers::SetExclusive(bool exclusive) { EditedKey().exclusive = exclusive; }

// A change of either exclusive flag alone is enough to make this false, and the range is then
// applied again.
bool KeyBuffers::BoundsApplied(const std::vector<int>& indexFields) const {
  return SameBound(store_, indexFields, keys_[kRangeStart], appliedStart_) &&
         SameBound(store_, indexFields, keys_[kRangeEnd], appliedEnd_);
}

void KeyBuffers::ApplyBounds() {
  appliedStart_ = keys_[kRangeStart];
  appliedEnd_ = keys_[kRangeEnd];
}
