#pragma once
// TClientDataSet: a file-backed in-memory table with typed fields, an active index, key
// searches, Locate and Lookup, ranges and filters.
//
// The view is what the cursor walks and what RecNo and RecordCount count:
//  - the active index orders the live rows by the index fields, ascending, ties in physical
//    order; with no index the view is in physical order;
//  - a range is a contiguous slice of the index, found by binary search on each bound;
//  - while Filtered() is on, the view holds only the rows of the slice that match Filter().
// Empty (null) values order before every filled value. A text field's empty text and null are
// one value: writing "" stores null, and searches and comparisons treat them alike.
//
// States: inactive, browse, edit, insert and set-key. In set-key state field writes go to the
// key buffer being edited (the search key, or the lower or upper range bound), not the record;
// each buffer has its own KeyExclusive flag.
//
// Errors: see DBErrors.h. Messages of the dataset's own checks carry "<Name()>: " in front.
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "DBTypes.h"
#include "Variant.h"

class TClientDataSet;
class ColumnStore;
struct Column;

// Told of what happens to a dataset (see TDataEvent). Data sources implement it.
class TDataSetObserver {
 public:
  virtual ~TDataSetObserver() = default;
  virtual void DataEvent(TDataEvent event) = 0;
};

class TField;  // below

class TClientDataSet {
 public:
  explicit TClientDataSet(std::string name = "ClientDataSet1");
  // Closes as Close() does (posted changes written back) but tells neither AfterClose nor the
  // data sources. A failure to write is swallowed here; call CloseForExit() first to see it.
  ~TClientDataSet();
  TClientDataSet(const TClientDataSet&) = delete;
  TClientDataSet& operator=(const TClientDataSet&) = delete;

  const std::string& Name() const { return name_; }

  // --- File and activity -----------------------------------------------------------------
  const std::string& FileName() const { return fileName_; }
  void SetFileName(std::string fileName) { fileName_ = std::move(fileName); }

  // Inactive: loads FileName, makes the dataset active (browse state), applies the index and the
  // filter set while closed, places the cursor on the first record, tells the data sources
  // (deActiveChange) and raises AfterOpen. With no file at FileName: "<ds>: Missing data
  // provider or data packet", nothing written, still closed. A file that cannot be loaded, an
  // index naming a field the table lacks or a filter it cannot parse raises its error and leaves
  // the dataset closed. Active: nothing.
  void Open();
  // Active: drops an unposted edit and leaves set-key state (the key as written); writes the
  // table back when changes were posted since loading, when the file no longer exists or when
  // SetWriteBack chose another way than wbChecked (below); becomes inactive; tells the data
  // sources (deActiveChange); raises AfterClose. If the write fails the error is raised and the
  // dataset stays open, in browse state, with its posted changes. Inactive: nothing.
  // The write goes only over the file that was loaded (the same device, inode, size and
  // modification time): when another program has written or replaced it, when it has gone or
  // can no longer be looked at, ETableFileChanged is raised and nothing is written. The caller
  // may then choose another write-back (SetWriteBack) and close again. Without posted changes a
  // file that has gone is written back where nothing is: a file that appears there meanwhile is
  // kept and ETableFileChanged raised. A file made where none was takes the mode, owner and group
  // of the one loaded, as far as this user may give them.
  // Posted edits that are a small part of the table are appended to the file, which then loads
  // exactly as the whole table written anew would (AppendTableChanges); otherwise, and always
  // for a file of an older version, the whole table is written. After the write the dataset
  // notes the file's new identity. The table's memory is given back on a thread of its own.
  void Close();
  // Close without AfterClose, for a window that is going away (data sources are still told).
  void CloseForExit();
  // How the next Close or CloseForExit writes back (wbChecked unless set). The setting holds for
  // that one attempt and is forgotten afterwards, whether it succeeds or not, and on Open.
  // wbOverwrite writes over what the last ETableFileChanged found at FileName, and over nothing
  // else: when that has changed again, ETableFileChanged is raised again (with none raised since
  // Open, over whatever is there). wbBeside writes to `besidePath`, which must name nothing yet
  // (else the write is refused); wbDiscard closes without writing. A write refused for being
  // unable to write the file is plain EDBClient.
  void SetWriteBack(TWriteBack mode, std::string besidePath = {});
  // A name that names nothing yet, for wbBeside: "<stem>-edits-<n><extension>" (FileName's name
  // without and with its extension) in `folder` (FileName's folder when empty), with the smallest
  // n from 1.
  std::string BesideFileName(const std::string& folder = {}) const;
  bool Active() const;
  TDataSetState State() const;
  // True when changes were posted since the table was loaded or last written.
  bool ChangesPending() const;

  std::function<void()> AfterOpen;
  std::function<void()> AfterClose;
  // While Open reads the table file: told, on the thread that called Open, how many of the
  // file's bytes are read so far and how many there are; first with none read, last with all.
  // What an open takes before the file is read and after, checking it, is not counted.
  TProgressEvent OnOpenProgress;
  // While Close (or CloseForExit) writes the table back: told, on the thread that called it, how
  // many of the table's bytes are written so far and how many there are, first with none, last
  // with all; and now and then, with none, while another program's write is waited for.
  TProgressEvent OnWriteProgress;

  // --- Fields -------------------------------------------------------------------------------
  // REQUIRES (all four): Active(); else "<ds>: Cannot perform this operation on a closed dataset".
  int FieldCount() const;
  // Index from 0; out of range: "<ds>: List index out of bounds (<i>)".
  TField& Fields(int index);
  TField& FieldByName(std::string_view name);  // "<ds>: Field '<name>' not found"
  TField* FindField(std::string_view name);    // nullptr when no field has that name

  // --- Cursor and view ------------------------------------------------------------------------
  // Moving first leaves an editing state as CheckBrowseMode does: a written edit is posted, an
  // unwritten one cancelled, a key being edited kept. REQUIRES: Active() (else "<ds>: Cannot
  // perform this operation on a closed dataset"); the reads below give -1, 0, true or null when
  // closed.
  void First();
  void Last();
  void Prior();
  int MoveBy(int distance);  // returns the distance moved
  // Inline, as a walk calls them at every step: Next's step where the cursor state says a step
  // needs nothing more (CursorState::stepEnd) or only a prefetch (prefetchEnd), and Eof.
  void Next() {
    CursorState& walk = *walk_;
    const std::uint32_t next = walk.cursor + 1;
    if (next < walk.stepEnd) {
      walk.cursor = next;
      walk.bof = false;
      walk.eof = false;
      return;
    }
    if (next < walk.prefetchEnd) {
      walk.cursor = next;
      walk.bof = false;
      walk.eof = false;
      PrefetchAhead();
      return;
    }
    NextStep();
  }
  // Eof: true on an empty view and after a move that met the end (Last, Next on the last record,
  // MoveBy past it). Bof: true on an empty view, after First, Prior on the first record or MoveBy
  // before it, and after Open, a range applied or the filter switched or changed, which put the
  // cursor on the first record.
  bool Eof() const { return walk_->eof; }
  bool Bof() const;
  // 1-based position in the view; -1 when the view is empty. In insert state the view shows the
  // new record at the place it was inserted (Insert: before the record that was current; Append:
  // at the end), RecNo is that place and RecordCount counts it.
  int RecNo() const;
  void SetRecNo(int recNo);  // clamps into the view
  int RecordCount() const;   // records in the view
  bool IsEmpty() const { return RecordCount() == 0; }

  // Reads a cell of the record at view position `recNo` (1-based) without moving the cursor, as
  // the data grid needs. The current record in edit or insert state reads from the edit buffer.
  // A position or field outside the view gives null (""), never an error.
  Variant CellValue(int recNo, int fieldIndex) const;
  std::string CellText(int recNo, int fieldIndex) const;

  // --- Data sources ---------------------------------------------------------------------------
  void AddObserver(TDataSetObserver* observer);
  void RemoveObserver(TDataSetObserver* observer);
  // Nested: while the count is above 0 no events are sent; the last EnableControls sends
  // deDataSetChange (when active) so that controls show the current record. An observer may be
  // removed while it is being told; one added then hears from the next event on.
  // TControlsDisabledScope, below, pairs the two for a scope.
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const;

  // --- Editing --------------------------------------------------------------------------------
  void Edit();  // browse -> edit on the current record (an empty view inserts instead)
  // A new record before the current one (Insert) or at the end of the view (Append); on Post it
  // takes its place in the order: by its key in the active index, else after every record.
  void Insert();
  void Append();
  // Writes the edit buffer. The record takes its place in the active index by binary search;
  // the cursor moves with it. A record the range or filter no longer admits leaves the view: the
  // cursor keeps its position there, on the record that followed (a new record's: back on the
  // record that was current). In set-key state: keeps the key written and returns to browse.
  // Browse: "<ds>: Dataset not in edit or insert mode".
  void Post();
  void Cancel();  // drops the edit buffer (set-key: the key's changes), back to browse
  // Deletes the current record; the next one becomes current (after the last, the one before).
  // In insert state it only cancels; an edit is cancelled first. Empty view: "<ds>: Cannot
  // perform this operation on an empty dataset".
  void Delete();
  void CheckBrowseMode();  // posts a modified edit, cancels an unmodified one, keeps a key
  bool Modified() const;   // a field was written since Edit, Insert or Append

  // --- Index ----------------------------------------------------------------------------------
  // Field names separated by ';'. Assigning a different list while active orders the view by it
  // and lifts any range (the current record stays current); an empty list restores physical
  // order. A list with a name that no field has ("Field '<name>' not found", prefixed; an empty
  // name between separators names the field '') is refused and the previous index stays. A build
  // that fails (out of memory) leaves physical order and an empty IndexFieldNames(). While
  // inactive the list is kept and applied on Open.
  const std::string& IndexFieldNames() const { return indexFieldNames_; }
  void SetIndexFieldNames(const std::string& names);
  int IndexFieldCount() const;

  // --- Key searches ---------------------------------------------------------------------------
  // The values fill the first index fields in order through each field's text conversion, cut to
  // the field's size as a write is (the search key is then those values); the search is on those
  // fields only and stays in the view. No values: the first record of the view matches. More values
  // than index fields: "<ds>: List index out of bounds (<index field count>)". REQUIRES an active
  // index: "<ds>: No index currently active". The values are taken as a braced list or as any
  // contiguous range of variants (a vector, an array), neither copied.
  bool FindKey(std::span<const Variant> keyValues);  // exact; cursor stays when not found
  bool FindKey(std::initializer_list<Variant> keyValues) {
    return FindKey(std::span<const Variant>(keyValues.begin(), keyValues.size()));
  }
  // The first record with key >= values; past every key, the last record of the view.
  void FindNearest(std::span<const Variant> keyValues);
  void FindNearest(std::initializer_list<Variant> keyValues) {
    FindNearest(std::span<const Variant>(keyValues.begin(), keyValues.size()));
  }
  // Set-key state with an empty search key (KeyExclusive off). The key covers the index fields
  // up to the last one written.
  void SetKey();
  // Set-key state keeping the search key.
  void EditKey();
  // Leave set-key state and search as FindKey / FindNearest. With no active index GotoKey
  // returns false and GotoNearest raises "Data is not indexed." (no prefix).
  bool GotoKey();
  void GotoNearest();
  // The flag of the key buffer being edited (or last edited): GotoNearest positions after the
  // key, a range bound leaves the bound's own values out. REQUIRES set-key state for the setter,
  // open or not: else "<ds>: Dataset not in edit or insert mode".
  bool KeyExclusive() const;
  void SetKeyExclusive(bool exclusive);

  // --- Ranges ---------------------------------------------------------------------------------
  // Fills the first index fields of the lower and upper bound from the two lists (text
  // conversion: an empty text leaves that field empty, which the upper bound then admits alone),
  // bounds the range on those fields only, and applies it. The exclusive flags leave each bound's
  // own key values out. A refused value leaves the range as it was. REQUIRES an active index:
  // "<ds>: No index currently active"; more values than index fields as FindKey, and the lists
  // taken as FindKey takes its list.
  void SetRange(std::span<const Variant> startValues, std::span<const Variant> endValues,
                bool startExclusive = false, bool endExclusive = false);
  void SetRange(std::initializer_list<Variant> startValues,
                std::initializer_list<Variant> endValues, bool startExclusive = false,
                bool endExclusive = false) {
    SetRange(std::span<const Variant>(startValues.begin(), startValues.size()),
             std::span<const Variant>(endValues.begin(), endValues.size()), startExclusive,
             endExclusive);
  }
  // Set-key state for a bound with every index field empty (KeyExclusive off); writes go to that
  // bound, which covers every field of the index: an unwritten field stays empty, so it admits
  // every value in the lower bound and only empty values in the upper one.
  void SetRangeStart();
  void SetRangeEnd();
  // Set-key state keeping the bound's values and flag.
  void EditRangeStart();
  void EditRangeEnd();
  // Leaves set-key state and applies both bounds (included unless exclusive); the cursor moves to
  // the range's first record. Bounds equal to those in force change nothing. A lower bound above
  // the upper gives an empty view. REQUIRES an active index: "<ds>: No index currently active".
  void ApplyRange();
  // Lifts the range; the current record stays current. No range: nothing.
  void CancelRange();
  bool RangeActive() const;

  // --- Locate and Lookup ------------------------------------------------------------------------
  // Field names separated by ';'. One field takes a single value or element 0 of an array; several
  // take an array with one element per field (extra elements are ignored; too few, or no array:
  // "Variant array index out of bounds"). Values convert once to each field's type by its variant
  // conversion (null searches for empty). Finds the first record of the view, in view order, whose
  // fields equal the values: texts whole and case-sensitive unless loPartialKey (the value begins
  // the text) or loCaseInsensitive (case ignored by full Unicode case folding, so that "STRASSE"
  // finds "Straße"). An empty field list matches the first record of the view (none on an empty
  // one). An unknown name: "<ds>: Field '<name>' not found".
  bool Locate(const std::string& keyFields, const Variant& keyValues, TLocateOptions options);
  // As Locate with no options, without moving the cursor. One result field: its value (null when
  // empty); several: an array of their values; no match: null. Result names are looked up only
  // when a record matches (an empty list then names the field '').
  Variant Lookup(const std::string& keyFields, const Variant& keyValues,
                 const std::string& resultFields);

  // --- Filter ---------------------------------------------------------------------------------
  const std::string& Filter() const { return filter_; }
  // While active with Filtered() on, the text is parsed at once (a refused text is not stored)
  // and the cursor moves to the first record of the new view. Otherwise it is stored unparsed.
  void SetFilter(const std::string& text);
  bool Filtered() const { return filtered_; }
  // Switching on while active parses the stored text (refused: stays off). The cursor moves to the
  // first record of the view.
  void SetFiltered(bool filtered);
  TFilterOptions FilterOptions() const { return filterOptions_; }
  // While active with Filtered() on, the expression is parsed again at once and the cursor moves
  // to the first record of the view; otherwise the options are kept for the next parse.
  void SetFilterOptions(TFilterOptions options);
  // Move among the records of the view that satisfy Filter(), whether or not Filtered() is on
  // (an empty expression: every record), parsing it first when needed. Each returns true when it
  // found a record, the cursor then on it, and sets Found() to the same value; the cursor stays
  // when it returns false.
  bool FindFirst();
  bool FindLast();
  bool FindNext();
  bool FindPrior();
  bool Found() const { return found_; }

  // --- How the last search went (DBTypes.h) -------------------------------------------------
  const TSearchCounters& LastSearch() const { return lastSearch_; }
  // How the last change of the active index ordered the records (DBTypes.h).
  const TIndexBuildNote& LastIndexBuild() const { return lastIndexBuild_; }

 private:
  class Engine;
  class View;
  friend class TField;

  std::string name_;
  std::string fileName_;
  std::string indexFieldNames_;
  std::string filter_;
  bool filtered_ = false;
  TFilterOptions filterOptions_ = 0;
  bool found_ = false;
  TSearchCounters lastSearch_;
  TIndexBuildNote lastIndexBuild_;
  TWriteBack writeBack_ = TWriteBack::wbChecked;
  std::string besidePath_;
  std::unique_ptr<Engine> engine_;  // the open table and its view; null while inactive

  // What Next and Eof above read, seen here so that they stay inline: the open engine's state and
  // cursor and the bounds of its view (dataset/DataSetEngine.h and dataset/View.h say what they
  // mean and who writes them), or while inactive `closed_` and `closedView_`, which keep these
  // values.
  //
  // What the inline steps take for granted is checked out of line once and then kept: `epoch`
  // moves on at every change that could undo it (of the state, of the view's bounds and order,
  // which every change of the table goes with, of the fields a walk reads), and each such change
  // also sets `stepEnd` and `prefetchEnd` to 0, so that Next and TField::ValueEquals take their
  // out-of-line paths until they have checked again. Those who make the changes move it on: the
  // engine's SetState and ForgetReads, the view (View.h) and the data sources' bookkeeping here
  // (UpdateSilent).
  struct CursorState {
    TDataSetState state = TDataSetState::dsInactive;
    std::uint32_t cursor = 0;
    bool bof = true, eof = true;
    mutable std::uint64_t readFields = 0;  // the fields a walk reads, for the prefetch
    // Next moves the cursor inline while cursor + 1 < stepEnd, or while cursor + 1 < prefetchEnd
    // prefetching the cells a walk reads: set by RefreshStep in browse state on an unfiltered
    // view with no data source to tell (prefetchEnd in an index's order once a field is read,
    // stepEnd otherwise), else 0. A walk with nothing to prefetch tests one bound alone.
    mutable std::uint64_t epoch = 0;
    mutable std::uint32_t stepEnd = 0;
    mutable std::uint32_t prefetchEnd = 0;
    void Moved() const {
      ++epoch;
      stepEnd = 0;
      prefetchEnd = 0;
    }
  };
  struct ViewBounds {
    std::uint32_t low = 0, high = 0;
    const std::uint32_t* rows = nullptr;  // the order's rows from position low; null: low + p
    // The records the inline steps walk by position: the slice's, none while filtering (the view
    // is then the list of matches).
    std::uint32_t walkable = 0;
    bool filtering = false;
    bool indexed = false;  // the order is an index's, so a walk prefetches what it reads
  };
  CursorState closed_;
  ViewBounds closedView_;
  CursorState* walk_ = &closed_;
  const ViewBounds* bounds_ = &closedView_;
  void NextStep();
  // stepEnd and prefetchEnd for the state, the view and the data sources as they are.
  void RefreshStep();
  // A walk whose rows lie scattered over the columns (in index order, or filtered): the cells it
  // reads, a few records ahead.
  void PrefetchAhead() const;

  // Data sources. While an event is being sent a removed observer is nulled, not erased, so
  // that the sending loop stays valid; the list is compacted afterwards.
  std::vector<TDataSetObserver*> observers_;
  int disableCount_ = 0;
  // No data source is told of a step: controls disabled, or none listening. Kept by the functions
  // that change either (UpdateSilent), which then let the cursor state check its step again.
  bool silent_ = true;
  void UpdateSilent() {
    silent_ = disableCount_ != 0 || observers_.empty();
    RefreshStep();
  }
  int notifying_ = 0;

  // Inline, as every step of a walk notifies; the sending itself is out of line.
  void Notify(TDataEvent event) {
    if (disableCount_ == 0 && !observers_.empty()) SendToObservers(event);
  }
  void SendToObservers(TDataEvent event);
  Engine& ActiveEngine() const;  // "<ds>: Cannot perform this operation on a closed dataset"
  void CloseDataSet(bool raiseAfterClose, bool tellObservers);
  void WriteBack(Engine& engine);
};

// One field of the dataset, owned by the open table: valid from Open until Close. Reads see the
// record being edited in edit and insert state, the key buffer being edited in set-key state,
// and the current record otherwise (null on an empty view).
class TField {
 public:
  const std::string& FieldName() const;
  TFieldType DataType() const;
  int Index() const { return index_; }  // position in Fields, from 0
  // A text field's size in characters (at least 1; 0 for other types): every write to the
  // field, and every search key or range bound written for it, is cut to it, never inside a
  // character.
  int Size() const;
  int DisplayWidth() const;  // in characters: a text field's size, 5 for a boolean, else 10

  bool IsNull() const;
  Variant AsVariant() const;
  std::string AsString() const;  // "" for null
  // VarEquals(AsVariant(), value), results and errors alike, without building the field's
  // variant: for scans over records. What a value is compared with is prepared once (a text
  // looked up in a dictionary, a text converted to a number) and kept while the values asked for
  // are the same in type and content and the table is unchanged, so that on the current record
  // of an unfiltered view in browse state the comparison is made here, inline.
  bool ValueEquals(const Variant& value) const {
    const TClientDataSet::CursorState& walk = *walk_;
    const std::uint64_t epoch = walk.epoch;
    const std::uint32_t p = walk.cursor;
    // Fixed-width text in the table's own order, the likeliest scan: the cell at position p
    // where the view's rows begin, in as few steps as the comparison needs.
    if (__builtin_expect(probe_.directEpoch == epoch, 1)) {
      if (const std::string* text = value.StringIf()) {
        const std::size_t width = probe_.directWidth;
        if (text->size() != width) return false;
        const char* held = probe_.direct + std::size_t{p} * width;
        std::uint64_t a1, b1, a2, b2;
        std::memcpy(&a1, held, 8);
        std::memcpy(&b1, text->data(), 8);
        std::memcpy(&a2, held + width - 8, 8);
        std::memcpy(&b2, text->data() + width - 8, 8);
        return ((a1 ^ b1) | (a2 ^ b2)) == 0 && !probe_.Null(probe_.low + p);
      }
    } else if (probe_.epoch == epoch) {
      const std::uint32_t row = probe_.rows == nullptr ? probe_.low + p : probe_.rows[p];
      const int equal = probe_.Test(row, value);
      if (equal >= 0) return equal != 0;
    }
    return PreparedEquals(value);
  }

  // Writes convert to the field's type. Text conversion (SetAsString): an empty text clears the
  // field; a text that does not convert raises "'<text>' is not a valid integer value for field
  // '<name>'" (float, date and boolean: "... valid float / date / boolean value ..."). Variant
  // conversion (SetAsVariant): null clears; an empty or unconvertible value for a numeric, date
  // or boolean field raises "Invalid value for field '<name>'".
  // A text longer than Size() is cut to it. Dates keep whole days. REQUIRES: edit, insert or
  // set-key state; else "<ds>: Dataset not in edit or insert mode". In set-key state with an index
  // active, a field that is not part of it raises "Field '<name>' is not indexed and cannot be
  // modified" and the state stays; with no index the write is kept and no search uses it.
  void SetAsString(std::string_view text);
  void SetAsVariant(const Variant& value);
  void Clear();

  // Made by the dataset's engine for the table it opens (the types are its own): `walk` and
  // `view` are its cursor and its view's bounds, `storeChanges` the count of the changes made to
  // its table, each outliving the field.
  TField(TClientDataSet& owner, int index, const TClientDataSet::CursorState& walk,
         const TClientDataSet::ViewBounds& view, const std::uint64_t& storeChanges)
      : owner_(&owner), index_(index), walk_(&walk), view_(&view), storeChanges_(&storeChanges) {}

 private:
  // Equal bytes of two texts of length n, without a call for n up to 16.
  [[gnu::always_inline]] static bool SameBytes(const char* a, const char* b, std::size_t n) {
    if (n > 16) return std::memcmp(a, b, n) == 0;
    std::uint64_t a1 = 0, b1 = 0, a2 = 0, b2 = 0;
    if (n >= 8) {
      std::memcpy(&a1, a, 8);
      std::memcpy(&b1, b, 8);
      std::memcpy(&a2, a + n - 8, 8);
      std::memcpy(&b2, b + n - 8, 8);
    } else if (n >= 4) {
      std::uint32_t words[4];
      std::memcpy(&words[0], a, 4);
      std::memcpy(&words[1], b, 4);
      std::memcpy(&words[2], a + n - 4, 4);
      std::memcpy(&words[3], b + n - 4, 4);
      return ((words[0] ^ words[1]) | (words[2] ^ words[3])) == 0;
    } else if (n > 0) {
      return a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1];
    }
    return ((a1 ^ b1) | (a2 ^ b2)) == 0;
  }

  // What each record is compared with, made for one sought value (`sought`) on the table's
  // arrays as they stood at the store's change `changes` (none made yet: never a count). While
  // the cursor state's epoch is `epoch` the current record is in browse state on an unfiltered
  // view whose rows are `rows` from its position `low` on, and the field's read is noted.
  struct Probe {
    enum Kind : std::uint8_t {
      kNone,        // no test made here: the variant equality itself
      kNever,       // an empty text (no record's value equals it)
      kFixedText,   // a text against fixed-width text of 8 to 16 bytes: its bytes where they lie
      kFixedOther,  // against fixed-width text of another width
      kHeapText,    // against a heap of texts (out of line)
      kCodes8,      // against dictionary codes of 1, 2 or 4 bytes: the sought text's code
      kCodes16,
      kCodes32,
      kInts,    // integers and dates as numbers
      kBools,   // booleans as numbers (-1 true, 0 false), as the variant equality takes them
      kFloats,  // floats
    };
    std::uint64_t changes = ~std::uint64_t{0};
    std::uint64_t epoch = ~std::uint64_t{0};
    // For kFixedText on a view in the table's own order, what ValueEquals reads first: `epoch`
    // again (never a cursor state's epoch otherwise), the cell of view position 0, the width.
    std::uint64_t directEpoch = ~std::uint64_t{0};
    const char* direct = nullptr;
    std::uint32_t directWidth = 0;
    std::uint32_t low = 0;
    const std::uint32_t* rows = nullptr;
    Kind kind = kNone;
    Variant sought;  // kNever, kCodes*, kInts, kBools, kFloats: made for this value
    const std::uint64_t* nulls = nullptr;
    const char* bytes = nullptr;             // kFixedText, kHeapText
    const std::uint32_t* offsets = nullptr;  // kHeapText
    const void* codes = nullptr;             // kCodes*
    const std::int32_t* ints = nullptr;      // kInts, kBools
    const double* floats = nullptr;          // kFloats
    std::uint32_t width = 0;                 // kFixedText
    std::uint32_t code = 0;  // kCodes*: the sought text's code, or one no cell holds
    double number = 0;       // kInts, kBools, kFloats: the sought value as a number

    bool Null(std::uint32_t row) const { return (nulls[row / 64] >> (row % 64)) & 1; }
    // Whether the probe was made for `value`: by its content (and type), or for the texts a test
    // of bytes where they lie takes, any text but the empty one.
    [[gnu::always_inline]] bool MadeFor(const Variant& value) const {
      const std::string* text = value.StringIf();
      if (kind == kFixedText || kind == kFixedOther || kind == kHeapText)
        return text != nullptr && !text->empty();
      const std::string* mine = sought.StringIf();
      if (text != nullptr && mine != nullptr)
        return text->size() == mine->size() && SameBytes(text->data(), mine->data(), text->size());
      return text == nullptr && mine == nullptr && sought.Identical(value);
    }
    // 1 or 0 when the probe decides for the row, -1 when it cannot (made for another value, or
    // no test here). Always inline: it is the body of a scan's loop.
    [[gnu::always_inline]] int Test(std::uint32_t row, const Variant& value) const {
      if (__builtin_expect(kind == kFixedText, 1)) {  // 8 to 16 bytes: the empty text is none
        const std::string* text = value.StringIf();
        if (text == nullptr) return -1;
        if (text->size() != width) return 0;
        const char* held = bytes + std::size_t{row} * width;
        std::uint64_t a1, b1, a2, b2;
        std::memcpy(&a1, held, 8);
        std::memcpy(&b1, text->data(), 8);
        std::memcpy(&a2, held + width - 8, 8);
        std::memcpy(&b2, text->data() + width - 8, 8);
        return ((a1 ^ b1) | (a2 ^ b2)) == 0 && !Null(row);
      }
      if (!MadeFor(value)) return -1;
      switch (kind) {
        case kNone:
        case kHeapText:
        case kFixedText:
          return -1;
        case kNever:
          return 0;
        case kFixedOther: {
          const std::string& text = *value.StringIf();
          return text.size() == width &&
                 SameBytes(bytes + std::size_t{row} * width, text.data(), width) && !Null(row);
        }
        case kCodes8:
          return static_cast<const std::uint8_t*>(codes)[row] == code;
        case kCodes16:
          return static_cast<const std::uint16_t*>(codes)[row] == code;
        case kCodes32:
          return static_cast<const std::uint32_t*>(codes)[row] == code;
        case kInts:
          return !Null(row) && static_cast<double>(ints[row]) == number;
        case kBools:
          return !Null(row) && (ints[row] != 0 ? -1.0 : 0.0) == number;
        case kFloats:
          return !Null(row) && floats[row] == number;
      }
      return -1;
    }
  };

  // ValueEquals where the inline test does not decide: the probe made (again) when needed, the
  // reads noted, then its test, or the variant equality itself.
  bool PreparedEquals(const Variant& value) const;
  void Prepare(const Variant& value, const Column& column) const;

  TClientDataSet* owner_;
  int index_;
  const TClientDataSet::CursorState* walk_;
  const TClientDataSet::ViewBounds* view_;
  const std::uint64_t* storeChanges_;
  mutable Probe probe_;
};

// DisableControls for the scope's lifetime, EnableControls however it ends.
class TControlsDisabledScope {
 public:
  explicit TControlsDisabledScope(TClientDataSet& dataSet) : dataSet_(dataSet) {
    dataSet_.DisableControls();
  }
  ~TControlsDisabledScope() { dataSet_.EnableControls(); }
  TControlsDisabledScope(const TControlsDisabledScope&) = delete;
  TControlsDisabledScope& operator=(const TControlsDisabledScope&) = delete;

 private:
  TClientDataSet& dataSet_;
};
