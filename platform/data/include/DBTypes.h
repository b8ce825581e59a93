#pragma once
// Types shared by the client dataset's public surface.
#include <cstdint>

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

enum class TDataSetState : std::uint8_t { dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey };

// Sets of options as bit masks.
using TLocateOptions = std::uint8_t;
inline constexpr TLocateOptions loCaseInsensitive = 1;
inline constexpr TLocateOptions loPartialKey = 2;

using TFilterOptions = std::uint8_t;
inline constexpr TFilterOptions foCaseInsensitive = 1;   // string comparisons ignore case
inline constexpr TFilterOptions foNoPartialCompare = 2;  // a trailing '*' is a plain character

// How a dataset writes its table back when it closes (TClientDataSet::SetWriteBack).
enum class TWriteBack : std::uint8_t {
  wbChecked,    // to FileName, only while it is the file that was loaded
  wbOverwrite,  // to FileName, over whatever is there now
  wbBeside,     // to a new file that names nothing yet; FileName's file is left alone
  wbDiscard,    // nowhere: the posted changes are dropped
};

// What a data source is told.
enum class TDataEvent : std::uint8_t {
  deDataSetChange,  // the view changed as a whole: open, index, range, filter, delete, insert
  deRecordChange,   // the current record's values changed (a field write or a post)
  deDataSetScroll,  // the cursor moved within an unchanged view
  deUpdateState,    // the dataset's state changed (browse, edit, insert, set-key)
  deActiveChange,   // the dataset opened or closed
};
