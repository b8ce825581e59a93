// Editing: the edit, insert and set-key states, posting into the store and the view, deleting.
#include "dataset/DataSetEngine.h"

namespace {

// Checks the texts about to be stored before Post writes anything, so that a text that does not
// fit leaves store and view untouched. An unchanged text of an existing row is not checked again;
// for a new row, `row` is not looked at.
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
      // An insert or edit in which nothing was modified is cancelled, so moving off an untouched
      // new record stores no empty row.
      if (modified_)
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
  // Positions come in two kinds: the cursor counts records of the view, BasePos turns that into a
  // place in the whole order, before range and filter. It is taken before the cells change.
  const std::uint32_t oldPos = inserting ? 0 : view_.BasePos(cursor);
  std::uint32_t row = inserting ? 0 : view_.Order().RowAt(oldPos);
  CheckTextsFit(store_, edit_, row, inserting);

  std::uint32_t newPos = oldPos;
  bool changed = inserting;
  if (inserting) {
    row = store_.AppendRow();
    // Null cells are not written: the appended row is relied on to start out empty.
    for (int f = 0; f < store_.FieldCount(); ++f)
      if (!edit_[static_cast<std::size_t>(f)].null)
        WriteCell(store_, f, row, edit_[static_cast<std::size_t>(f)]);
    view_.FollowEncoding();
    // Admit comes after the cells are written, because the row's place in an index follows from
    // its key values.
    newPos = view_.Admit(row);
  } else {
    bool keyChanged = false;
    for (int f = 0; f < store_.FieldCount(); ++f) {
      const Cell& cell = edit_[static_cast<std::size_t>(f)];
      // Equal values are skipped, so posting an edit that altered nothing marks no change and
      // causes no write on close.
      if (SameValue(store_.Col(f), row, cell)) continue;
      WriteCell(store_, f, row, cell);
      changed = true;
      keyChanged = keyChanged || IndexPosition(f) >= 0;
    }
    view_.FollowEncoding();
    if (keyChanged) {
      // Out of its old place and into its new one by binary search: never a re-sort.
      view_.Erase(oldPos);
      // The removal above goes by oldPos, since the stored key is already the new one and no
      // longer leads to the old place.
      newPos = view_.Admit(row);
    } else if (changed) {
      // The place in the order stands, but a non-key field may decide whether the filter still
      // admits the record.
      view_.Recheck(oldPos);
    }
  }
  SetState(TDataSetState::dsBrowse);
  modified_ = false;
  if (changed) changes_.NoteChanged(row);
  changesPending_ = changesPending_ || changed;
  // A record the range or filter no longer admits leaves the view, as a deleted one does: the
  // cursor keeps its view position, now on the record that followed.
  const std::uint32_t p = view_.ViewPosFrom(newPos);
  // If the row is hidden, the view position found belongs to another record or lies past the end,
  // so its base position is not newPos. The cursor then falls back to its old position, or for an
  // insert to the one held before it began.
  const bool visible = p < Count() && view_.BasePos(p) == newPos;
  Reposition(visible ? p : (inserting ? cursorBeforeInsert_ : cursor), false);
  Notify(TDataEvent::deUpdateState);
  Notify(TDataEvent::deDataSetChange);
}

void TClientDataSet::Engine::Cancel() {
  switch (state) {
    case TDataSetState::dsSetKey:
      return EndKeyEdit(false);
    case TDataSetState::dsEdit:
      SetState(TDataSetState::dsBrowse);
      modified_ = false;
      Notify(TDataEvent::deUpdateState);
      Notify(TDataEvent::deRecordChange);
      return;
    case TDataSetState::dsInsert:
      SetState(TDataSetState::dsBrowse);
      modified_ = false;
      // The cursor returns to where BeginInsert found it. The whole set is announced as changed,
      // because RecordCount no longer includes the new record.
      Reposition(cursorBeforeInsert_, false);
      Notify(TDataEvent::deUpdateState);
      Notify(TDataEvent::deDataSetChange);
      return;
    default:
      return;
  }
}

void TClientDataSet::Engine::BeginKeyEdit(KeyIndex which, bool clear, int fieldCount) {
  // A pending edit is posted or cancelled first, since the state holds one mode at a time and
  // would otherwise lose it.
  CheckBrowseMode();
  keys_.BeginEdit(which, clear, fieldCount);
  SetState(TDataSetState::dsSetKey);
  Notify(TDataEvent::deUpdateState);
}

void TClientDataSet::Engine::EndKeyEdit(bool commit) {
  keys_.EndEdit(commit);
  SetState(TDataSetState::dsBrowse);
  Notify(TDataEvent::deUpdateState);
}

// An unposted edit is dropped, a key being edited kept as it is: the dataset is closing.
void TClientDataSet::Engine::DropEdits() {
  if (state == TDataSetState::dsBrowse) return;
  // Read before SetState overwrites the state, as it decides which cursor to go back to.
  const bool inserting = state == TDataSetState::dsInsert;
  SetState(TDataSetState::dsBrowse);
  Reposition(inserting ? cursorBeforeInsert_ : cursor, false);
}

// Copies the whole current row into the edit buffer, which Post later compares with the store
// field by field. REQUIRES: a non-empty view; Edit turns to Insert when there is no record.
void TClientDataSet::Engine::BeginEdit() {
  const std::uint32_t row = RowAt(cursor);
  for (int f = 0; f < store_.FieldCount(); ++f)
    ReadCell(store_.Col(f), row, edit_[static_cast<std::size_t>(f)]);
  modified_ = false;
  SetState(TDataSetState::dsEdit);
  Notify(TDataEvent::deUpdateState);
}

// Nothing enters the store or the order yet: the new record exists as the cleared buffer and
// insertAt_ until Post.
void TClientDataSet::Engine::BeginInsert(std::uint32_t at) {
  for (Cell& cell : edit_) cell.Clear();
  cursorBeforeInsert_ = cursor;
  insertAt_ = at;
  modified_ = false;
  SetState(TDataSetState::dsInsert);
  Notify(TDataEvent::deUpdateState);
  Notify(TDataEvent::deDataSetChange);
}

void TClientDataSet::Engine::Delete() {
  if (state == TDataSetState::dsInsert) return Cancel();  // nothing stored yet
  // The edit is dropped, not posted, as its record is about to go.
  if (state == TDataSetState::dsEdit)
    Cancel();
  else
    CheckBrowseMode();
  if (Count() == 0) Error("Cannot perform this operation on an empty dataset");
  const std::uint32_t q = view_.BasePos(cursor);
  const std::uint32_t row = view_.Order().RowAt(q);
  // The row leaves the order before it is marked dead, so that the order never holds a dead row.
  // Its number was fetched above because the position means another record afterwards.
  view_.Erase(q);
  store_.MarkDead(row);
  changes_.NoteDeleted(row);
  changesPending_ = true;
  Reposition(cursor, false);
  Notify(TDataEvent::deDataSetChange);
}

// --- public operations ---------------------------------------------------------------------

void TClientDataSet::Edit() {
  Engine& engine = ActiveEngine();
  // An edit or insert already under way goes on untouched; CheckBrowseMode would have posted or
  // cancelled it.
  if (engine.State() == TDataSetState::dsEdit || engine.State() == TDataSetState::dsInsert) return;
  engine.CheckBrowseMode();
  if (engine.Count() == 0) return Insert();
  engine.BeginEdit();
}

void TClientDataSet::Insert() {
  Engine& engine = ActiveEngine();
  engine.CheckBrowseMode();
  engine.BeginInsert(engine.Count() == 0 ? 0 : engine.Cursor());
}

void TClientDataSet::Append() {
  Engine& engine = ActiveEngine();
  engine.CheckBrowseMode();
  // One past the last record, while Insert takes the cursor's place. In an index the position is
  // provisional, since Post files the row by its key.
  engine.BeginInsert(engine.Count());
}

void TClientDataSet::Post() { ActiveEngine().Post(); }

void TClientDataSet::Cancel() { ActiveEngine().Cancel(); }

void TClientDataSet::Delete() { ActiveEngine().Delete(); }

void TClientDataSet::CheckBrowseMode() { ActiveEngine().CheckBrowseMode(); }

bool TClientDataSet::Modified() const { return engine_ && engine_->Modified(); }
