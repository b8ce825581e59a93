// Ranges: a slice of the active index between a lower and an upper bound.
//
// A bound is a key buffer over the first `fieldCount` index fields. SetRange bounds on as many
// fields as it is given values; SetRangeStart and SetRangeEnd start a bound over every index
// field, each empty until written. Because empty values order first, an empty field in a lower
// bound admits every value of that field, while in an upper bound it admits only empty values
// (see Engine::ComputeSlice). KeyExclusive belongs to each bound: SetRange's two flags set them,
// and in set-key state SetKeyExclusive sets the one of the bound being edited.
#include "dataset/DataSetEngine.h"

namespace {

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

void TClientDataSet::SetRange(const std::vector<Variant>& startValues,
                              const std::vector<Variant>& endValues, bool startExclusive,
                              bool endExclusive) {
  Engine& engine = ActiveEngine();
  engine.CheckBrowseIndexed();
  // Converted into copies first, so that a refused value leaves both bounds as they were.
  KeyBuffer start = engine.keys[kRangeStart], end = engine.keys[kRangeEnd];
  engine.FillKey(start, startValues);
  engine.FillKey(end, endValues);
  start.exclusive = startExclusive;
  end.exclusive = endExclusive;
  engine.keys[kRangeStart] = std::move(start);
  engine.keys[kRangeEnd] = std::move(end);
  ApplyRange();
}

void TClientDataSet::SetRangeStart() {
  Engine& engine = ActiveEngine();
  engine.BeginKeyEdit(kRangeStart, true, static_cast<int>(engine.order.Fields().size()));
}

void TClientDataSet::SetRangeEnd() {
  Engine& engine = ActiveEngine();
  engine.BeginKeyEdit(kRangeEnd, true, static_cast<int>(engine.order.Fields().size()));
}

void TClientDataSet::EditRangeStart() { ActiveEngine().BeginKeyEdit(kRangeStart, false, 0); }

void TClientDataSet::EditRangeEnd() { ActiveEngine().BeginKeyEdit(kRangeEnd, false, 0); }

void TClientDataSet::ApplyRange() {
  Engine& engine = ActiveEngine();
  engine.CheckBrowseIndexed();
  const KeyBuffer& start = engine.keys[kRangeStart];
  const KeyBuffer& end = engine.keys[kRangeEnd];
  const std::vector<int>& indexFields = engine.order.Fields();
  if (engine.rangeActive && SameBound(engine.store, indexFields, start, engine.appliedStart) &&
      SameBound(engine.store, indexFields, end, engine.appliedEnd))
    return;
  engine.appliedStart = start;
  engine.appliedEnd = end;
  engine.rangeActive = true;
  engine.RestartView();
}

void TClientDataSet::CancelRange() {
  if (!engine_ || !engine_->rangeActive) return;
  Engine& engine = *engine_;
  engine.CheckBrowseMode();
  const bool hadRecord = engine.Count() > 0;
  const std::uint32_t position = hadRecord ? engine.BasePos(engine.cursor) : 0;
  engine.rangeActive = false;
  engine.RebuildView();
  engine.Reposition(hadRecord ? engine.ViewPosFrom(position) : 0, !hadRecord);
  Notify(TDataEvent::deDataSetChange);
}

bool TClientDataSet::RangeActive() const { return engine_ && engine_->rangeActive; }
