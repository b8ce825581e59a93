#pragma once
// Types shared by the client dataset's public surface.
#include <cstdint>
#include <functional>
#include <vector>

enum class TFieldType : std::uint8_t {
  ftString = 1,
  ftInteger = 2,  // 32-bit signed
  ftFloat = 3,    // double
  ftDate = 4,     // day number (days since 1899-12-30), whole days
  ftBoolean = 5,
};

// The type's word in messages and in the tools: "text", "integer", "float", "date", "boolean".
constexpr const char* FieldTypeWord(TFieldType type) {
  switch (type) {
    case TFieldType::ftString:
      return "text";
    case TFieldType::ftInteger:
      return "integer";
    case TFieldType::ftFloat:
      return "float";
    case TFieldType::ftDate:
      return "date";
    case TFieldType::ftBoolean:
      return "boolean";
  }
  return "unknown";
}

// Told now and then, on the thread doing a long piece of work, that `done` of `total` units of it
// are done; each call that takes one says what the units are and when it is told.
using TProgressEvent = std::function<void(std::uint64_t done, std::uint64_t total)>;

enum class TDataSetState : std::uint8_t { dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey };

// Sets of options as bit masks.
using TLocateOptions = std::uint8_t;
inline constexpr TLocateOptions loCaseInsensitive = 1;
inline constexpr TLocateOptions loPartialKey = 2;

using TFilterOptions = std::uint8_t;
// String comparisons ignore case, by full Unicode case folding (filter/FilterText.h).
inline constexpr TFilterOptions foCaseInsensitive = 1;
// '=' and '<>' with a string literal of two or more characters ending in '*' compare it whole,
// the '*' a plain character; without this option they test the text before the '*' as a prefix.
inline constexpr TFilterOptions foNoPartialCompare = 2;

// How a dataset writes its table back when it closes (TClientDataSet::SetWriteBack).
enum class TWriteBack : std::uint8_t {
  wbChecked,    // to FileName, only while it is the file that was loaded
  wbOverwrite,  // to FileName, over what the last check found there
  wbBeside,     // to a new file that names nothing yet; FileName's file is left alone
  wbDiscard,    // nowhere: the posted changes are dropped
};

// What a data source is told.
enum class TDataEvent : std::uint8_t {
  deDataSetChange,  // the view changed as a whole: index, range, filter, post, delete, an insert
                    // begun or cancelled; and the last EnableControls
  deRecordChange,   // the current record's values changed: a field written, an edit cancelled
  deDataSetScroll,  // the cursor moved within an unchanged view
  deUpdateState,    // the dataset's state changed (browse, edit, insert, set-key)
  deActiveChange,   // the dataset opened or closed
};

// How the dataset's last search went about it, so that a window can tell the user why one
// operation costs a thousand times another. Noted once per call from figures the call has at
// hand (never counted per record), so noting costs nothing measurable. The calls that search
// note it: FindKey, FindNearest, GotoKey and GotoNearest, Locate and Lookup, every rebuild of
// the view (Open, a range applied, the filter switched or changed while on, the index changed, a
// range cancelled), the filter stored while off, and FindFirst, FindLast, FindNext and FindPrior. A
// call that finds nothing to search notes nothing: GotoKey with no index, FindNearest and
// GotoNearest on an empty view, SetRange and ApplyRange with the bounds in force, a find with no
// record to look at (an empty view, FindNext on the last record, FindPrior on the first).
enum class TSearchKind : std::uint8_t {
  skNone,        // nothing searched: Locate or Lookup with an empty field list
  skStored,      // a filter text or options kept for when filtering is switched on
  skKeySearch,   // a binary search in the index: the key searches, Locate and Lookup on its
                 // leading fields
  skRecordScan,  // Locate or Lookup compared the view's records one by one
  skView,        // the view rebuilt: the range's bounds by binary search, the filter over the slice
  skFindScan,    // a find evaluated the filter over blocks of the view from the cursor
  skFindInList,  // a find stepped through the filtered view's list of matches
};

struct TSearchCounters {
  std::uint64_t call = 0;  // searches noted since the dataset was made; each note adds one
  TSearchKind kind = TSearchKind::skNone;
  int keyFields = 0;           // fields compared: the leading index fields of a binary search, or
                               // Locate's fields in a scan
  int binarySearches = 0;      // in the index: one for a key search, one per bound of a range
                               // (none where a code found it all)
  std::uint32_t searched = 0;  // records each binary search ran over
  int steps = 0;               // halvings a binary search over `searched` records takes
  std::uint32_t scanned = 0;   // records compared one by one, or evaluated by the filter
  std::uint32_t blocks = 0;    // blocks the filter evaluated them in
  std::uint32_t kept = 0;      // skView: records in the new view; finds: matches found or listed
  bool byCode = false;         // the first key field's value was found by its dictionary code
                               // and its records by the index's table of runs; `searched` is
                               // then the run a binary search on the other fields ran over
  bool ranged = false;         // skView: a range bounds the slice
  bool filtered = false;       // skView: the filter ran over the slice
  std::uint32_t slice = 0;     // skView: records between the range's bounds (all without one)
};

// How the dataset's last index build sorted the records, so that a window can show why one index
// costs more than another (TClientDataSet::LastIndexBuild). An index whose first field is a
// dictionary-coded text is sorted on that field's codes first, by one counting pass, and then each
// run of one value on the other fields (steps with `inRuns`, as the largest run was sorted). Other
// indexes, and the runs, are sorted by the last key fields first, each step stable; fields whose
// keys are small numbers (a dictionary-coded text's codes, integers, dates, booleans, floats) are
// packed into one key and sorted together.
enum class TIndexSortKind : std::uint8_t {
  isCounting,      // one counting pass over packed keys of at most 16 bits, or over one
                   // dictionary-coded text's codes
  isRadix,         // passes of up to 11 bits over packed keys, least significant first
  isRadixInPlace,  // in place, most significant digits first: the largest tables
  isTextPrefix,    // passes over the texts' first 16 bytes, then longer texts run by run
  isComparison,    // runs of a few hundred records or fewer: by comparing their fields
};

struct TIndexSortStep {
  TIndexSortKind kind = TIndexSortKind::isCounting;
  std::vector<int> fields;     // the fields sorted on together, by position in the field list
  unsigned keyBits = 0;        // packed keys: their width
  std::uint32_t distinct = 0;  // one dictionary-coded text: its distinct values (codes)
  int passes = 0;              // isRadix: the passes made (one in which all agree is skipped)
  bool inRuns = false;         // made in each run of the first field's values on its own
};

struct TIndexBuildNote {
  std::uint64_t build = 0;    // index changes since the dataset was made; each note adds one
  std::uint32_t records = 0;  // records ordered
  std::vector<TIndexSortStep> steps;  // in the order they ran; none: the table's own order
};
