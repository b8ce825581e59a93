// Editing: the edit and insert states, posting into the store and the views, deleting.
#include <algorithm>

#include "DBErrors.h"
#include "dataset/DataSetEngine.h"

namespace {

void CheckTextsFit(const ColumnStore& store, const RecordBuffer& cells, std::uint32_t row,
                   bool newRow) {
  for (int f = 0; f < store.FieldCount(); ++f) {
    const Cell& cell = cells[static_cast<std::size_t>(f)];
    if (store.Field(f).type != TFieldType::ftString || cell.null) continue;
    if (newRow || !SameValue(store.Col(f), row, cell)) store.CheckText(f, cell.s);
  }
}

}  // namespace

void TClientDataSet::Engine::CheckBrowseMode() {
  switch (state) {
    case TDataSetState::dsEdit:
    case TDataSetState::dsInsert:
      if (modified)
        Post();
      else
        Cancel();
      break;
    case TDataSetState::dsSetKey:
      EndKeyEdit(true);
      break;
    default:
      break;
  }
}

void TClientDataSet::Engine::Post() {
  if (state == TDataSetState::dsSetKey) return EndKeyEdit(true);
  if (state != TDataSetState::dsEdit && state != TDataSetState::dsInsert)
    Error("Dataset not in edit or insert mode");
  const bool inserting = state == TDataSetState::dsInsert;
  const std::uint32_t oldPos = inserting ? 0 : BasePos(cursor);
  std::uint32_t row = inserting ? 0 : order.RowAt(oldPos);
  CheckTextsFit(store, edit, row, inserting);

  std::uint32_t newPos = oldPos;
  bool changed = inserting;
  if (inserting) {
    row = store.AppendRow();
    for (int f = 0; f < store.FieldCount(); ++f)
      if (!edit[static_cast<std::size_t>(f)].null)
        WriteCell(store, f, row, edit[static_cast<std::size_t>(f)]);
    order.FollowEncoding(store);
    newPos = AdmitRow(row);
  } else {
    bool keyChanged = false;
    for (int f = 0; f < store.FieldCount(); ++f) {
      const Cell& cell = edit[static_cast<std::size_t>(f)];
      if (SameValue(store.Col(f), row, cell)) continue;
      WriteCell(store, f, row, cell);
      changed = true;
      keyChanged = keyChanged || IndexPosition(f) >= 0;
    }
    order.FollowEncoding(store);
    if (keyChanged) {
      // Out of its old place and into its new one by binary search: never a re-sort.
      order.EraseAt(oldPos);
      ForgetPosition(oldPos);
      newPos = AdmitRow(row);
    } else if (changed && filtering && !expression->Matches(row)) {
      const auto it = std::lower_bound(matches.begin(), matches.end(), oldPos);
      if (it != matches.end() && *it == oldPos) matches.erase(it);
    }
  }
  state = TDataSetState::dsBrowse;
  modified = false;
  if (changed) changes.NoteChanged(row);
  changesPending = changesPending || changed;
  // A record the range or filter no longer admits leaves the view, as a deleted one does: the
  // cursor keeps its view position, now on the record that followed.
  const std::uint32_t p = ViewPosFrom(newPos);
  const bool visible = p < Count() && BasePos(p) == newPos;
  Reposition(visible ? p : (inserting ? cursorBeforeInsert : cursor), false);
  Notify(TDataEvent::deUpdateState);
  Notify(TDataEvent::deDataSetChange);
}

void TClientDataSet::Engine::Cancel() {
  switch (state) {
    case TDataSetState::dsSetKey:
      return EndKeyEdit(false);
    case TDataSetState::dsEdit:
      state = TDataSetState::dsBrowse;
      modified = false;
      Notify(TDataEvent::deUpdateState);
      Notify(TDataEvent::deRecordChange);
      return;
    case TDataSetState::dsInsert:
      state = TDataSetState::dsBrowse;
      modified = false;
      Reposition(cursorBeforeInsert, false);
      Notify(TDataEvent::deUpdateState);
      Notify(TDataEvent::deDataSetChange);
      return;
    default:
      return;
  }
}

void TClientDataSet::Engine::BeginKeyEdit(KeyIndex which, bool clear, int fieldCount) {
  CheckBrowseMode();
  KeyBuffer& key = keys[static_cast<std::size_t>(which)];
  keyBackup = key;  // assigns into kept capacity: no allocation once warm
  if (clear) key.Reset(fieldCount);
  editingKey = which;
  state = TDataSetState::dsSetKey;
  Notify(TDataEvent::deUpdateState);
}

void TClientDataSet::Engine::EndKeyEdit(bool commit) {
  if (!commit) std::swap(EditedKey(), keyBackup);
  state = TDataSetState::dsBrowse;
  Notify(TDataEvent::deUpdateState);
}

// --- public operations ---------------------------------------------------------------------

void TClientDataSet::Edit() {
  Engine& engine = ActiveEngine();
  if (engine.state == TDataSetState::dsEdit || engine.state == TDataSetState::dsInsert) return;
  engine.CheckBrowseMode();
  if (engine.Count() == 0) return Insert();
  const std::uint32_t row = engine.RowAt(engine.cursor);
  for (int f = 0; f < engine.store.FieldCount(); ++f)
    ReadCell(engine.store.Col(f), row, engine.edit[static_cast<std::size_t>(f)]);
  engine.modified = false;
  engine.state = TDataSetState::dsEdit;
  Notify(TDataEvent::deUpdateState);
}

void TClientDataSet::Engine::BeginInsert(std::uint32_t at) {
  for (Cell& cell : edit) cell.Clear();
  cursorBeforeInsert = cursor;
  insertAt = at;
  modified = false;
  state = TDataSetState::dsInsert;
  Notify(TDataEvent::deUpdateState);
  Notify(TDataEvent::deDataSetChange);
}

void TClientDataSet::Insert() {
  Engine& engine = ActiveEngine();
  engine.CheckBrowseMode();
  engine.BeginInsert(engine.Count() == 0 ? 0 : engine.cursor);
}

void TClientDataSet::Append() {
  Engine& engine = ActiveEngine();
  engine.CheckBrowseMode();
  engine.BeginInsert(engine.Count());
}

void TClientDataSet::Post() { ActiveEngine().Post(); }

void TClientDataSet::Cancel() { ActiveEngine().Cancel(); }

void TClientDataSet::Delete() {
  Engine& engine = ActiveEngine();
  if (engine.state == TDataSetState::dsInsert) return engine.Cancel();  // nothing stored yet
  if (engine.state == TDataSetState::dsEdit)
    engine.Cancel();
  else
    engine.CheckBrowseMode();
  if (engine.Count() == 0)
    DatabaseError(name_, "Cannot perform this operation on an empty dataset");
  const std::uint32_t q = engine.BasePos(engine.cursor);
  const std::uint32_t row = engine.order.RowAt(q);
  engine.order.EraseAt(q);
  engine.store.MarkDead(row);
  engine.changes.NoteDeleted(row);
  engine.ForgetPosition(q);
  engine.changesPending = true;
  engine.Reposition(engine.cursor, false);
  Notify(TDataEvent::deDataSetChange);
}

void TClientDataSet::CheckBrowseMode() { ActiveEngine().CheckBrowseMode(); }

bool TClientDataSet::Modified() const {
  return engine_ && engine_->modified &&
         (engine_->state == TDataSetState::dsEdit || engine_->state == TDataSetState::dsInsert);
}
