#pragma once
// TClientDataSet::Engine: the open table with its view, cursor and buffers. Private to the
// engine's sources; the dataset's public operations are spread over ClientDataSet.cpp (activity,
// cursor, data sources), DataSetFields.cpp, DataSetEditing.cpp, DataSetIndex.cpp (index and key
// searches), DataSetRange.cpp, DataSetLocate.cpp and DataSetFilter.cpp; DataSetView.cpp keeps the
// view.
//
// The view (what the cursor walks, what RecNo and RecordCount count):
//  - `order` holds every live row once, physical or by the active index (RowOrder.h);
//  - [low, high) is the slice of order positions the range admits, the whole order without one;
//  - while `filtering`, `matches` holds the order positions in the slice whose rows satisfy
//    `expression`, ascending, and the view is that list; otherwise the view is the slice.
//  View position p (from 0) is order position BasePos(p). Every edit keeps all three in step.
// Cursor: a view position, below Count() unless the view is empty (then 0). In insert state the
//  view shows one record more, the new one, at `insertAt`, where RecNo reports the cursor;
//  `cursor` itself is left on the record that was current, to return to on Cancel.
// Key buffers: the search key and the two range bounds, each a record-shaped buffer covering its
//  first `fieldCount` index fields. In set-key state field writes go to keys[editingKey];
//  `keyBackup` holds what it held before, for Cancel. The applied range keeps its own copies, so
//  that editing a bound changes nothing until ApplyRange.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ClientDataSet.h"
#include "filter/FilterExpression.h"
#include "index/RowOrder.h"
#include "store/ColumnStore.h"
#include "store/FieldValue.h"
#include "tablefile/TableChanges.h"
#include "tablefile/TableFile.h"

enum KeyIndex : int { kSearchKey = 0, kRangeStart = 1, kRangeEnd = 2 };

struct KeyBuffer {
  RecordBuffer cells;
  int fieldCount = 0;
  bool exclusive = false;

  // Every cell empty, over the first `count` index fields, not exclusive.
  void Reset(int count) {
    for (Cell& cell : cells) cell.Clear();
    fieldCount = count;
    exclusive = false;
  }
};

class TClientDataSet::Engine : public TClientDataSet::CursorState {
 public:
  Engine(TClientDataSet& owner, ColumnStore table);
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  TClientDataSet& owner;
  ColumnStore store;
  std::vector<TField> fields;

  // The cursor and the view's bounds (state, cursor, bof, eof, low, high, filtering, indexed,
  // readFields) are the CursorState this engine is, which the owner's inline steps read.
  RowOrder order;
  bool rangeActive = false;
  KeyBuffer appliedStart, appliedEnd;

  // The owner's Filter() under its FilterOptions(), parsed and bound to `store`; null until a step
  // needs it and again whenever either changes. `filtering` is the view's side of Filtered().
  std::unique_ptr<FilterExpression> expression;
  std::vector<std::uint32_t> matches;

  RecordBuffer edit;
  bool modified = false;
  std::uint32_t insertAt = 0;
  std::uint32_t cursorBeforeInsert = 0;

  std::array<KeyBuffer, 3> keys;
  int editingKey = kSearchKey;
  KeyBuffer keyBackup;
  KeyBuffer& EditedKey() { return keys[static_cast<std::size_t>(editingKey)]; }
  const KeyBuffer& EditedKey() const { return keys[static_cast<std::size_t>(editingKey)]; }

  bool changesPending = false;
  // What posted edits and deletions changed since the table was read: Post and Delete note, the
  // write-back reads, to append just that to the file.
  TableChanges changes;
  TableFileIdentity loadedFile;  // what the table was read from, for the check on writing back
  // What the last write-back that found FileName changed saw there, for wbOverwrite to write over
  // that and nothing else (kUnknown: no such write-back yet).
  FileThere foundThere = FileThere::kUnknown;
  TableFileIdentity foundFile;

  // Reused by searches so that they do not allocate.
  RecordBuffer probe;
  std::vector<std::uint32_t> blockRows, blockHits;

  // The fields (the first 64) read since the cursor last went to the first or last record: a
  // walk in index order prefetches their cells a few records ahead, because its rows are
  // scattered over the columns where the hardware cannot foresee them.
  void NoteRead(int field) const {
    if (field < 64) readFields |= std::uint64_t{1} << field;
  }
  void PrefetchAhead() const;

  // --- view (DataSetView.cpp) ---
  std::uint32_t Count() const {
    return filtering ? static_cast<std::uint32_t>(matches.size()) : high - low;
  }
  std::uint32_t BasePos(std::uint32_t p) const { return filtering ? matches[p] : low + p; }
  std::uint32_t RowAt(std::uint32_t p) const { return order.RowAt(BasePos(p)); }
  // The view position of order position q, or of the first view record after it (Count() when
  // none).
  std::uint32_t ViewPosFrom(std::uint32_t q) const;
  void ComputeSlice();
  void BuildMatches();
  void RebuildView() {
    ComputeSlice();
    if (filtering) BuildMatches();
    NoteView();
  }
  // The rows at view positions [p, p + n) of the unfiltered slice as an array.
  const std::uint32_t* SliceRows(std::uint32_t p, std::uint32_t n);
  // Order position q has left the order.
  void ForgetPosition(std::uint32_t q);
  // A row into the order at its place, found by binary search, and into the view when the range
  // and filter admit it; returns its order position.
  std::uint32_t AdmitRow(std::uint32_t row);

  // --- cursor (DataSetView.cpp) ---
  // After the view changed: the cursor to view position p (clamped); Bof when atFirst.
  void Reposition(std::uint32_t p, bool atFirst);
  // A new range, filtering on or off, or a new expression: the view is rebuilt, the cursor on
  // its first record, and data sources are told.
  void RestartView();
  // Within an unchanged view: the cursor and flags, telling data sources when anything moved.
  // Inline, as every step of a walk comes here.
  void Scroll(std::uint32_t p, bool newBof, bool newEof) {
    if (p == cursor && newBof == bof && newEof == eof) return;
    cursor = p;
    bof = newBof;
    eof = newEof;
    Notify(TDataEvent::deDataSetScroll);
  }
  // The cursor to view position p when there is one there; false when p is past the view.
  bool Land(std::uint32_t p) {
    if (p >= Count()) return false;
    Scroll(p, false, false);
    return true;
  }
  void Notify(TDataEvent event) { owner.Notify(event); }
  [[noreturn]] void Error(const std::string& message) const;

  // --- fields (DataSetFields.cpp) ---
  std::vector<int> FieldList(std::string_view names) const;
  int IndexPosition(int field) const;  // position among the index fields, or -1
  Variant Read(int field) const;
  bool ReadIsNull(int field) const;
  void Write(int field, std::string_view text);
  void Write(int field, const Variant& value);
  Cell& WritableCell(int field);
  void AfterWrite(int field);

  // --- states (DataSetEditing.cpp) ---
  void CheckBrowseMode();
  void BeginInsert(std::uint32_t at);
  void Post();
  void Cancel();
  void BeginKeyEdit(KeyIndex which, bool clear, int fieldCount);
  void EndKeyEdit(bool commit);

  // --- index and searches (DataSetIndex.cpp) ---
  void ChangeIndex(std::vector<int> indexFields);
  // Before a key search or a range: browse mode, and an active index or the error.
  void CheckBrowseIndexed();
  void FillKey(KeyBuffer& key, const std::vector<Variant>& values);
  bool GotoExact(const KeyBuffer& key);
  void GotoNear(const KeyBuffer& key);

  // --- Locate and Lookup (DataSetLocate.cpp) ---
  // The view position of the first record whose fields equal the values; Count() when none.
  std::uint32_t FindMatch(const std::string& keyFields, const Variant& keyValues,
                          TLocateOptions options);

  // --- filter (DataSetFilter.cpp) ---
  // The expression of the owner's Filter() under FilterOptions(), parsed when absent.
  FilterExpression& Expression();
  // The first view position from `from` forward (or the last from `from` back) whose row
  // satisfies the expression; Count() when none.
  std::uint32_t NextMatch(std::uint32_t from);
  std::uint32_t PriorMatch(std::uint32_t from);
  // A new filter text or options while filtering is on, parsed before the owner stores them so
  // that a refused one leaves the filter as it was; UseExpression then restarts the view on it.
  std::unique_ptr<FilterExpression> ParseFilter(const std::string& text, TFilterOptions options);
  void UseExpression(std::unique_ptr<FilterExpression> parsed);

  // --- how the last search went (DataSetCounters.cpp; NoteView in DataSetView.cpp) ---
  // Each call that searches notes it once, from the figures it has at hand when done.
  TSearchCounters& NoteSearch(TSearchKind kind);
  void NoteKeySearch(int keyFields);  // a binary search over the slice [low, high)
  void NoteRecordScan(int keyFields, std::uint32_t scanned);
  void NoteView();  // after the view was rebuilt
  void NoteFindScan(std::uint32_t evaluated, std::uint32_t blocks, bool found);
  void NoteFindInList();
};

// The note of a call that searched, emptied but for its kind and the call count.
TSearchCounters& NoteSearch(TSearchCounters& counters, TSearchKind kind);
