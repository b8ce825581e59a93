#pragma once
// TClientDataSet::Engine: the open table and what the dataset does with it. Private to the
// engine's sources. The dataset's public operations are spread over ClientDataSet.cpp (activity,
// cursor, data sources), DataSetFields.cpp, DataSetEditing.cpp, DataSetIndex.cpp (index and key
// searches), DataSetRange.cpp, DataSetLocate.cpp and DataSetFilter.cpp; DataSetEngine.cpp makes
// the engine and places its cursor, DataSetCounters.cpp notes its searches.
//
// Each piece of state has one owner that writes it, and the others ask:
//  - the view (View.h): the order, the range in force, the filter's expression and its matches,
//    and the bounds that the dataset's inline steps read;
//  - the key buffers (KeyBuffers.h): the search key, the two range bounds, the one being edited
//    and its backup, and the bounds applied;
//  - the engine: the table, the state, the cursor and the record being edited, below.
//
// The cursor (CursorState): a view position, below Count() unless the view is empty (then 0),
//  with its Bof and Eof flags and the fields a walk reads. Written by the cursor's functions here
//  and by the dataset's inline Next, which is Scroll to the next record where the cursor state's
//  stepEnd allows it; its epoch moved on by SetState, ForgetReads and the view (ClientDataSet.h).
// States (CursorState's `state`, set by SetState in the functions of DataSetEditing.cpp): browse;
// edit
//  and insert on `edit_`, the record being edited, `modified_` once a field was written; set-key,
//  with field writes going to the key buffers' edited key. In insert state
//  the view shows one record more, the new one, at `insertAt_`, where RecNo reports the cursor;
//  the cursor itself stays on the record that was current (`cursorBeforeInsert_`), to return to
//  on Cancel.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ClientDataSet.h"
#include "dataset/KeyBuffers.h"
#include "dataset/View.h"
#include "filter/FilterExpression.h"
#include "store/ColumnStore.h"
#include "store/FieldValue.h"
#include "tablefile/TableChanges.h"
#include "tablefile/TableFile.h"

class TClientDataSet::Engine : private TClientDataSet::CursorState {
 public:
  // Browse state on the first record of the physical order, no range, no filter.
  Engine(TClientDataSet& owner, ColumnStore table, TableFileIdentity loadedFile);
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // --- What the dataset asks ---
  const ColumnStore& Store() const { return store_; }
  TField& Field(int index) { return fields_[static_cast<std::size_t>(index)]; }
  TDataSetState State() const { return state; }
  std::uint32_t Cursor() const { return cursor; }
  bool AtBof() const { return bof; }
  std::uint32_t InsertAt() const { return insertAt_; }
  const RecordBuffer& EditBuffer() const { return edit_; }
  bool Modified() const {
    return modified_ && (state == TDataSetState::dsEdit || state == TDataSetState::dsInsert);
  }
  bool ChangesPending() const { return changesPending_; }
  // What the table was read from, for the check on writing back.
  const TableFileIdentity& LoadedFile() const { return loadedFile_; }
  // What the last write-back that found FileName changed saw there, for wbOverwrite to write over
  // that and nothing else (kUnknown: no such write-back yet).
  FileThere FoundThere() const { return foundThere_; }
  const TableFileIdentity& FoundFile() const { return foundFile_; }
  // Of the view and the keys.
  std::uint32_t Count() const { return view_.Count(); }
  std::uint32_t RowAt(std::uint32_t p) const { return view_.RowAt(p); }
  bool Indexed() const { return view_.Order().Indexed(); }
  int IndexFieldCount() const { return static_cast<int>(view_.Order().Fields().size()); }
  bool RangeActive() const { return view_.Ranged(); }
  bool KeyExclusive() const { return keys_.Edited().exclusive; }
  // For the dataset's inline steps.
  CursorState& Walk() { return *this; }
  const ViewBounds& Bounds() const { return view_.Bounds(); }

  [[noreturn]] void Error(const std::string& message) const;
  void Notify(TDataEvent event) { owner_.Notify(event); }

  // --- cursor (DataSetEngine.cpp) ---
  void SetState(TDataSetState newState) {
    state = newState;
    Moved();
  }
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
  // After the view changed: the cursor to view position p (clamped); Bof when atFirst.
  void Reposition(std::uint32_t p, bool atFirst);
  // After the view changed as a whole (a range, the filter switched, a new expression): the
  // rebuild noted, the cursor on its first record, data sources told.
  void StartOnNewView();
  // Opening: the view filtered when asked, noted, the cursor on its first record.
  void StartView(bool filtered);
  // The fields (the first 64) read since the cursor last went to the first or last record: a
  // walk in index order or over the filter's matches prefetches their cells a few records ahead,
  // because its rows are scattered over the columns where the hardware cannot foresee them.
  void NoteRead(int field) const {
    const std::uint64_t bit = field < 64 ? std::uint64_t{1} << field : 0;
    if ((readFields & bit) == bit) return;
    readFields |= bit;
    Moved();  // so that the next step learns to prefetch it
  }
  void ForgetReads() {
    readFields = 0;
    Moved();  // a read noted no more, so ValueEquals notes it again
  }
  void PrefetchAhead() const;

  // --- fields (DataSetFields.cpp) ---
  std::vector<int> FieldList(std::string_view names) const;
  int IndexPosition(int field) const;  // position among the index fields, or -1
  Variant Read(int field) const;
  bool ReadIsNull(int field) const;
  void Write(int field, std::string_view text);
  void Write(int field, const Variant& value);

  // --- states and edits (DataSetEditing.cpp) ---
  void CheckBrowseMode();
  void BeginEdit();
  void BeginInsert(std::uint32_t at);
  void Post();
  void Cancel();
  void Delete();
  void BeginKeyEdit(KeyIndex which, bool clear, int fieldCount);
  void EndKeyEdit(bool commit);
  // Before closing: an unposted edit dropped, a key being edited kept as it is, browse state.
  void DropEdits();
  void ChangesWritten() { changesPending_ = false; }
  // The posted changes appended to the file at `path`, the one the table was read from, when they
  // are a small part of it (AppendTableChanges); false, with nothing written, when the table must
  // be written whole.
  bool AppendChanges(const std::string& path, const TProgressEvent& progress) {
    if (!AppendTableChanges(path, store_, changes_, loadedFile_, progress)) return false;
    changesPending_ = false;
    return true;
  }
  // After the table was written whole: the identity of the file written.
  void WrittenWhole(const TableFileIdentity& written) {
    loadedFile_ = written;
    changesPending_ = false;
  }
  // A write-back found `path` changed: what is there now, for wbOverwrite.
  void NoteFoundAt(const std::string& path) { foundThere_ = LookAtPath(path, foundFile_); }

  // --- index and searches (DataSetIndex.cpp) ---
  void ChangeIndex(std::vector<int> indexFields);
  // Before a key search or a range: browse mode, and an active index or the error.
  void CheckBrowseIndexed();
  void FillSearchKey(std::span<const Variant> values) {
    keys_.FillSearchKey(view_.Order().Fields(), values);
  }
  void SetKeyExclusive(bool exclusive) { keys_.SetExclusive(exclusive); }
  // The search key sought in the view: exactly (false when absent, the cursor stays), or the
  // first record at or after it (past every key, the last record).
  bool GotoExact();
  void GotoNear();

  // --- ranges (DataSetRange.cpp) ---
  void FillRange(std::span<const Variant> startValues, std::span<const Variant> endValues,
                 bool startExclusive, bool endExclusive);
  void ApplyRange();
  void CancelRange();

  // --- Locate and Lookup (DataSetLocate.cpp) ---
  // The view position of the first record whose fields equal the values; Count() when none.
  std::uint32_t FindMatch(const std::string& keyFields, const Variant& keyValues,
                          TLocateOptions options);

  // --- filter (DataSetFilter.cpp) ---
  // The expression of the owner's Filter() under FilterOptions(), parsed when absent.
  const FilterExpression& Expression();
  // A new filter text or options while filtering is on, parsed before the owner stores them so
  // that a refused one leaves the filter as it was; UseExpression then restarts the view on it.
  std::unique_ptr<FilterExpression> ParseFilter(const std::string& text, TFilterOptions options);
  void UseExpression(std::unique_ptr<FilterExpression> parsed);
  // The filter's text or options changed while filtering is off: parsed again when next needed.
  void ForgetExpression() { view_.ForgetExpression(); }
  // REQUIRES: the expression parsed to switch on.
  void SetFiltering(bool filtering);
  // The first view position from `from` forward (or the last from `from` back) whose row
  // satisfies the expression; Count() when none.
  std::uint32_t NextMatch(std::uint32_t from);
  std::uint32_t PriorMatch(std::uint32_t from);

  // --- how the last search went (DataSetCounters.cpp) ---
  // Each call that searches notes it once, from the figures it has at hand when done.
  TSearchCounters& NoteSearch(TSearchKind kind);
  void NoteKeySearch(int keyFields);  // after a search of the slice, as the order noted it
  void NoteRecordScan(int keyFields, std::uint32_t scanned);
  void NoteView();  // after the view was rebuilt
  void NoteFindScan(std::uint32_t evaluated, std::uint32_t blocks, bool found);
  void NoteFindInList();

 private:
  // A write in set-key state: the field's position among the index fields, or -1 with no index;
  // a field the active index lacks is refused.
  int KeyPosition(int field) const;
  // A write in edit or insert state: the record's cell, and after it the record noted modified.
  Cell& RecordCell(int field);
  void RecordWritten();

  TClientDataSet& owner_;
  ColumnStore store_;
  std::vector<TField> fields_;
  KeyBuffers keys_;
  View view_;

  RecordBuffer edit_;
  bool modified_ = false;
  std::uint32_t insertAt_ = 0;
  std::uint32_t cursorBeforeInsert_ = 0;
  bool changesPending_ = false;
  // What posted edits and deletions changed since the table was read: Post and Delete note, the
  // write-back reads, to append just that to the file.
  TableChanges changes_;
  TableFileIdentity loadedFile_;
  FileThere foundThere_ = FileThere::kUnknown;
  TableFileIdentity foundFile_;

  // Reused by searches so that they do not allocate.
  RecordBuffer probe_;
  std::vector<std::uint32_t> blockHits_;
};

// The note of a call that searched, emptied but for its kind and the call count.
TSearchCounters& NoteSearch(TSearchCounters& counters, TSearchKind kind);
