// How the last search went: what each searching call notes when it is done. The figures come
// from what the call has at hand (the slice it searched, the position it stopped at), so that
// noting costs a few stores per call and nothing per record.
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
  return ::NoteSearch(owner.lastSearch_, kind);
}

void TClientDataSet::Engine::NoteKeySearch(int keyFields) {
  TSearchCounters& note = NoteSearch(TSearchKind::skKeySearch);
  note.keyFields = keyFields;
  note.binarySearches = 1;
  note.searched = high - low;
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
  NoteSearch(TSearchKind::skFindInList).kept = static_cast<std::uint32_t>(matches.size());
}
