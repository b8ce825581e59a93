// Ranges: a slice of the active index between a lower and an upper bound.
//
// A bound is a key buffer over the first `fieldCount` index fields. SetRange bounds on as many
// fields as it is given values; SetRangeStart and SetRangeEnd start a bound over every index
// field, each empty until written. Because empty values order first, an empty field in a lower
// bound admits every value of that field, while in an upper bound it admits only empty values
// (View::ComputeSlice). KeyExclusive belongs to each bound: SetRange's two flags set them,
// and in set-key state SetKeyExclusive sets the one of the bound being edited.
#include "dataset/DataSetEngine.h"

void TClientDataSet::Engine::FillRange(std::span<const Variant> startValues,
                                       std::span<const Variant> endValues, bool startExclusive,
                                       bool endExclusive) {
  keys_.FillRange(view_.Order().Fields(), startValues, endValues, startExclusive, endExclusive);
}

void TClientDataSet::Engine::ApplyRange() {
  if (view_.Ranged() && keys_.BoundsApplied(view_.Order().Fields())) return;
  keys_.ApplyBounds();
  view_.SetRanged(true);
  StartOnNewView();
}

void TClientDataSet::Engine::CancelRange() {
  const bool hadRecord = Count() > 0;
  const std::uint32_t position = hadRecord ? view_.BasePos(cursor) : 0;
  view_.SetRanged(false);
  NoteView();
  Reposition(hadRecord ? view_.ViewPosFrom(position) : 0, !hadRecord);
  Notify(TDataEvent::deDataSetChange);
}

// --- public operations ---------------------------------------------------------------------

void TClientDataSet::SetRange(std::span<const Variant> startValues,
                              std::span<const Variant> endValues, bool startExclusive,
                              bool endExclusive) {
  Engine& engine = ActiveEngine();
  engine.CheckBrowseIndexed();
  engine.FillRange(startValues, endValues, startExclusive, endExclusive);
  ApplyRange();
}

void TClientDataSet::SetRangeStart() {
  Engine& engine = ActiveEngine();
  engine.BeginKeyEdit(kRangeStart, true, engine.IndexFieldCount());
}

void TClientDataSet::SetRangeEnd() {
  Engine& engine = ActiveEngine();
  engine.BeginKeyEdit(kRangeEnd, true, engine.IndexFieldCount());
}

void TClientDataSet::EditRangeStart() { ActiveEngine().BeginKeyEdit(kRangeStart, false, 0); }

void TClientDataSet::EditRangeEnd() { ActiveEngine().BeginKeyEdit(kRangeEnd, false, 0); }

void TClientDataSet::ApplyRange() {
  Engine& engine = ActiveEngine();
  engine.CheckBrowseIndexed();
  engine.ApplyRange();
}

void TClientDataSet::CancelRange() {
  if (!engine_ || !engine_->RangeActive()) return;
  Engine& engine = *engine_;
  engine.CheckBrowseMode();
  engine.CancelRange();
}

bool TClientDataSet::RangeActive() const { return engine_ && engine_->RangeActive(); }
