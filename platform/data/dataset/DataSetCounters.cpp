// How the last search went: what each searching call notes when it is done. The figures come
// from what the call has at hand (the slice it searched, the position it stopped at), so that
// noting costs a few stores per call and nothing per record.
#include <algorithm>
#include <bit>

#include "dataset/DataSetEngine.h"

TSearchCounters& NoteSearch(TSearchCounters& counters, TSearchKind kind) {
  const std::uint64_t call = counters.call + 1;
  counters = TSearchCounters{};
  counters.call = call;
  counters.kind = kind;
  return counters;
}

TSearchCounters& TClientDataSet::Engine::NoteSearch(TSearchKind kind) {
  return ::NoteSearch(owner_.lastSearch_, kind);
}

void TClientDataSet::Engine::NoteKeySearch(int keyFields) {
  TSearchCounters& note = NoteSearch(TSearchKind::skKeySearch);
  note.keyFields = keyFields;
  const RowOrder::SearchNote& last = view_.Order().LastSearch();
  note.byCode = last.byCode;
  note.searched = last.searched;
  note.binarySearches = note.byCode && note.searched == 0 ? 0 : 1;
  note.steps = std::bit_width(note.searched);
}

void TClientDataSet::Engine::NoteRecordScan(int keyFields, std::uint32_t scanned) {
  TSearchCounters& note = NoteSearch(TSearchKind::skRecordScan);
  note.keyFields = keyFields;
  note.scanned = scanned;
}

void TClientDataSet::Engine::NoteFindScan(std::uint32_t evaluated, std::uint32_t blocks,
                                          bool found) {
  TSearchCounters& note = NoteSearch(TSearchKind::skFindScan);
  note.scanned = evaluated;
  note.blocks = blocks;
  note.kept = found ? 1 : 0;
}

void TClientDataSet::Engine::NoteFindInList() {
  NoteSearch(TSearchKind::skFindInList).kept = static_cast<std::uint32_t>(view_.Matches().size());
}

// The view's figures: the range's searches, one per bound on any field (by the first field's
// codes where the index has them), and the filter's blocks over the slice.
void TClientDataSet::Engine::NoteView() {
  TSearchCounters& note = NoteSearch(TSearchKind::skView);
  note.ranged = view_.Ranged();
  if (note.ranged) {
    const KeyBuffer& start = keys_.AppliedStart();
    const KeyBuffer& end = keys_.AppliedEnd();
    note.binarySearches = (start.fieldCount > 0 ? 1 : 0) + (end.fieldCount > 0 ? 1 : 0);
    note.keyFields = std::max(start.fieldCount, end.fieldCount);
    note.byCode = note.binarySearches > 0 && view_.Order().LastSearch().byCode;
  }
  if (note.binarySearches > 0 && !note.byCode) {
    note.searched = view_.Order().Size();
    note.steps = std::bit_width(note.searched);
  }
  note.slice = view_.SliceSize();
  note.filtered = view_.Filtering();
  if (note.filtered) {
    note.scanned = note.slice;
    note.blocks = (note.slice + FilterExpression::kBlockRows - 1) / FilterExpression::kBlockRows;
  }
  note.kept = Count();
}
