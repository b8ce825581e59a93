// The active index and the key searches: FindKey, FindNearest, SetKey, EditKey, GotoKey,
// GotoNearest.
#include <algorithm>

#include "DBErrors.h"
#include "dataset/DataSetEngine.h"
#include "store/FieldNames.h"

// Switches the active index and moves the cursor by key within the resulting order. The searches
// share one search key: FindKey and FindNearest fill it from their arguments, while GotoKey and
// GotoNearest use what it already holds, and all of them end in GotoExact or GotoNear. Changing
// the index empties the keys, so a key has to be built after the index is chosen.
void TClientDataSet::Engine::ChangeIndex(std::vector<int> indexFields) {
  const bool hadRecord = Count() > 0;
  // The row is kept rather than the view position, because the new order moves positions while the
  // row still names the same record.
  const std::uint32_t row = hadRecord ? RowAt(cursor) : 0;
  keys_.Clear();
  // Runs on success and on failure alike, so that the cursor fits the view before an exception
  // leaves.
  const auto place = [&] {
    NoteView();
    Reposition(hadRecord ? view_.ViewPosOfRow(row) : 0, !hadRecord);
  };
  TIndexBuildNote& note = owner_.lastIndexBuild_;
  note = TIndexBuildNote{note.build + 1, view_.Order().Size(), {}};
  try {
    note.steps = view_.ChangeOrder(std::move(indexFields));
  } catch (...) {
    place();
    throw;
  }
  place();
}

void TClientDataSet::Engine::CheckBrowseIndexed() {
  CheckBrowseMode();
  if (!Indexed()) Error("No index currently active");
}

// An empty key (no values, or a search key with no index field written) equals every record,
// so an exact search finds the first record of the view.
bool TClientDataSet::Engine::GotoExact() {
  const KeyBuffer& key = keys_.Key(kSearchKey);
  const std::uint32_t p = view_.SeekEqual(key.Search());
  NoteKeySearch(key.fieldCount);
  return Land(p);
}

void TClientDataSet::Engine::GotoNear() {
  const std::uint32_t count = Count();
  // Also keeps count - 1 below from wrapping round to a huge position.
  if (count == 0) return;
  const KeyBuffer& key = keys_.Key(kSearchKey);
  const std::uint32_t p = view_.Seek(key.Search(), key.exclusive);
  NoteKeySearch(key.fieldCount);
  // A seek past every key gives p == count: with 5 records, min(5, 4) lands on the last one.
  Scroll(std::min(p, count - 1), false, false);
}

// --- public operations ---------------------------------------------------------------------

void TClientDataSet::SetIndexFieldNames(const std::string& names) {
  // While closed the names are only stored, with no check against the fields.
  if (!engine_) {
    indexFieldNames_ = names;
    return;
  }
  if (names == indexFieldNames_) return;
  Engine& engine = *engine_;
  engine.CheckBrowseMode();
  // Names are resolved before the index is touched, so a failure here leaves both the order and
  // the stored names unchanged.
  std::vector<int> fields = engine.FieldList(names);
  try {
    engine.ChangeIndex(std::move(fields));
  } catch (...) {
    indexFieldNames_.clear();  // the order it was left in
    Notify(TDataEvent::deDataSetChange);
    throw;
  }
  indexFieldNames_ = names;
  Notify(TDataEvent::deDataSetChange);
}

int TClientDataSet::IndexFieldCount() const {
  if (engine_) return engine_->IndexFieldCount();
  return static_cast<int>(SplitFieldNames(indexFieldNames_).size());
}

bool TClientDataSet::FindKey(std::span<const Variant> keyValues) {
  Engine& engine = ActiveEngine();
  engine.CheckBrowseIndexed();
  engine.FillSearchKey(keyValues);
  return engine.GotoExact();
}

void TClientDataSet::FindNearest(std::span<const Variant> keyValues) {
  Engine& engine = ActiveEngine();
  engine.CheckBrowseIndexed();
  engine.FillSearchKey(keyValues);
  engine.GotoNear();
}

void TClientDataSet::SetKey() { ActiveEngine().BeginKeyEdit(kSearchKey, true, 0); }

// Unlike SetKey, keeps the values already in the key, so a single field can be changed and the
// search repeated.
void TClientDataSet::EditKey() { ActiveEngine().BeginKeyEdit(kSearchKey, false, 0); }

bool TClientDataSet::GotoKey() {
  Engine& engine = ActiveEngine();
  engine.CheckBrowseMode();
  if (!engine.Indexed()) return false;
  return engine.GotoExact();
}

void TClientDataSet::GotoNearest() {
  Engine& engine = ActiveEngine();
  engine.CheckBrowseMode();
  // The same condition makes GotoKey return false; here there is no result to report it through,
  // so it raises.
  if (!engine.Indexed()) throw EDBClient("Data is not indexed.");
  engine.GotoNear();
}

bool TClientDataSet::KeyExclusive() const { return engine_ && engine_->KeyExclusive(); }

void TClientDataSet::SetKeyExclusive(bool exclusive) {
  if (!engine_ || engine_->State() != TDataSetState::dsSetKey)
    DatabaseError(name_, "Dataset not in edit or insert mode");
  engine_->SetKeyExclusive(exclusive);
}
