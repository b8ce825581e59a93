// The active index and the key searches: FindKey, FindNearest, SetKey, EditKey, GotoKey,
// GotoNearest.
#include <algorithm>

#include "DBErrors.h"
#include "dataset/DataSetEngine.h"
#include "store/FieldNames.h"

void TClientDataSet::Engine::ChangeIndex(std::vector<int> indexFields) {
  const bool hadRecord = Count() > 0;
  const std::uint32_t row = hadRecord ? RowAt(cursor) : 0;
  // The old index goes before the new one is built: with a very large table two side by side
  // would not fit beside it. A build that fails leaves the physical order.
  order.MakePhysical(store);
  rangeActive = false;
  for (KeyBuffer& key : keys) key.Reset(0);
  const auto place = [&] {
    indexed = order.Indexed();
    RebuildView();
    Reposition(hadRecord ? ViewPosFrom(order.PlaceOf(store, row)) : 0, !hadRecord);
  };
  TIndexBuildNote& note = owner.lastIndexBuild_;
  note = TIndexBuildNote{note.build + 1, order.Size(), {}};
  try {
    if (!indexFields.empty()) note.steps = order.MakeIndexed(store, std::move(indexFields));
  } catch (...) {
    place();
    throw;
  }
  place();
}

void TClientDataSet::Engine::CheckBrowseIndexed() {
  CheckBrowseMode();
  if (!order.Indexed()) Error("No index currently active");
}

void TClientDataSet::Engine::FillKey(KeyBuffer& key, const std::vector<Variant>& values) {
  const std::vector<int>& indexFields = order.Fields();
  if (values.size() > indexFields.size())
    Error("List index out of bounds (" + std::to_string(indexFields.size()) + ")");
  // Only index fields are cleared: with an index active no other cell of a key is ever written.
  for (int field : indexFields) key.cells[static_cast<std::size_t>(field)].Clear();
  key.fieldCount = static_cast<int>(values.size());
  key.exclusive = false;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int field = indexFields[i];
    const FieldDef& def = store.Field(field);
    Cell& cell = key.cells[static_cast<std::size_t>(field)];
    if (values[i].Type() == VarType::String)
      TextToCell(def, values[i].AsStringRef(), cell);
    else
      TextToCell(def, VarToStr(values[i]), cell);
    CutToFieldSize(def, cell);  // as a write to the field would be: "CAX" on a size of 2 seeks "CA"
  }
}

// An empty key (no values, or a search key with no index field written) equals every record,
// so an exact search finds the first record of the view.
bool TClientDataSet::Engine::GotoExact(const KeyBuffer& key) {
  const SearchKey search{&key.cells, key.fieldCount};
  const std::uint32_t p = ViewPosFrom(order.Bound(store, search, false, low, high));
  NoteKeySearch(key.fieldCount);
  if (p >= Count() || !order.EqualAt(store, search, BasePos(p))) return false;
  Scroll(p, false, false);
  return true;
}

void TClientDataSet::Engine::GotoNear(const KeyBuffer& key) {
  const std::uint32_t count = Count();
  if (count == 0) return;
  const SearchKey search{&key.cells, key.fieldCount};
  const std::uint32_t p = ViewPosFrom(order.Bound(store, search, key.exclusive, low, high));
  NoteKeySearch(key.fieldCount);
  Scroll(std::min(p, count - 1), false, false);
}

// --- public operations ---------------------------------------------------------------------

void TClientDataSet::SetIndexFieldNames(const std::string& names) {
  if (!engine_) {
    indexFieldNames_ = names;
    return;
  }
  if (names == indexFieldNames_) return;
  Engine& engine = *engine_;
  engine.CheckBrowseMode();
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
  if (engine_) return static_cast<int>(engine_->order.Fields().size());
  return static_cast<int>(SplitFieldNames(indexFieldNames_).size());
}

bool TClientDataSet::FindKey(const std::vector<Variant>& keyValues) {
  Engine& engine = ActiveEngine();
  engine.CheckBrowseIndexed();
  KeyBuffer& key = engine.keys[kSearchKey];
  engine.FillKey(key, keyValues);
  return engine.GotoExact(key);
}

void TClientDataSet::FindNearest(const std::vector<Variant>& keyValues) {
  Engine& engine = ActiveEngine();
  engine.CheckBrowseIndexed();
  KeyBuffer& key = engine.keys[kSearchKey];
  engine.FillKey(key, keyValues);
  engine.GotoNear(key);
}

void TClientDataSet::SetKey() { ActiveEngine().BeginKeyEdit(kSearchKey, true, 0); }

void TClientDataSet::EditKey() { ActiveEngine().BeginKeyEdit(kSearchKey, false, 0); }

bool TClientDataSet::GotoKey() {
  Engine& engine = ActiveEngine();
  engine.CheckBrowseMode();
  if (!engine.order.Indexed()) return false;
  return engine.GotoExact(engine.keys[kSearchKey]);
}

void TClientDataSet::GotoNearest() {
  Engine& engine = ActiveEngine();
  engine.CheckBrowseMode();
  if (!engine.order.Indexed()) throw EDBClient("Data is not indexed.");
  engine.GotoNear(engine.keys[kSearchKey]);
}

bool TClientDataSet::KeyExclusive() const { return engine_ && engine_->EditedKey().exclusive; }

void TClientDataSet::SetKeyExclusive(bool exclusive) {
  if (!engine_ || engine_->state != TDataSetState::dsSetKey)
    DatabaseError(name_, "Dataset not in edit or insert mode");
  engine_->EditedKey().exclusive = exclusive;
}
