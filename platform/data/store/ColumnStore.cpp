/*
 * Carries out the changes to a table held by column: fields are added first, then rows are
 * appended with null cells, and the setters fill those cells in place. Numbers go straight into
 * plain arrays, while a text goes through SetString, which checks it and then writes it in the
 * column's present encoding. A write can itself re-encode the column as a heap, when a dictionary
 * gathers too many distinct values or a fixed column receives another length. The row count
 * remembered by Reserve is used again there to size the new arrays. ChooseEncodings settles the
 * encodings once the rows are in.
 */
#include "store/ColumnStore.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "DBErrors.h"
#include "SysUtils.h"
#include "Utf8Check.h"
#include "store/TextEncodings.h"

namespace {

// A dictionary past this many values that holds nearly one value a row costs more than a heap:
// the column becomes one while it is being filled. ChooseEncodings decides exactly at the end.
constexpr std::uint32_t kSmallDictionary = 0x10000;

// Dividing before multiplying keeps the product within 32 bits for any row count. With 100,000
// rows the limit is 12,500 * 7 = 87,500, so the 87,501st value is the first to exceed it.
bool DictionaryStopsPaying(std::uint32_t values, std::uint32_t rows) {
  return values > kSmallDictionary && values > rows / 8 * 7;
}

}  // namespace

void ColumnStore::AddField(FieldDef def) {
  ++changes_;
  Column column;
  column.type = def.type;
  fields_.push_back(std::move(def));
  columns_.push_back(std::move(column));
}

int ColumnStore::FieldIndex(std::string_view name) const {
  for (size_t i = 0; i < fields_.size(); ++i)
    if (SameText(fields_[i].name, name)) return static_cast<int>(i);
  return -1;
}

void ColumnStore::Reserve(std::uint32_t rows) {
  ++changes_;
  reserved_ = rows;
  dead_.Reserve(rows);
  for (Column& column : columns_) {
    column.nulls.Reserve(rows);
    switch (column.type) {
      case TFieldType::ftString:
        // Only one-byte codes are reserved here; when SetString widens the codes it passes on
        // `reserved_`.
        if (column.text.encoding == TextEncoding::kDictionary && column.text.codeWidth == 1)
          column.text.codes8.reserve(rows);
        if (column.text.encoding == TextEncoding::kHeap) column.text.offsets.reserve(rows);
        break;
      case TFieldType::ftFloat:
        column.floats.reserve(rows);
        break;
      default:
        column.ints.reserve(rows);
        break;
    }
  }
}

std::uint32_t ColumnStore::AppendRow() {
  ++changes_;
  // The count stops at 2^32 - 2, so the largest 32-bit number is never a row number or a count.
  if (rowCount_ == std::numeric_limits<std::uint32_t>::max() - 1)
    throw EDBClient("The table cannot hold more records");
  const std::uint32_t row = rowCount_;
  for (Column& column : columns_) {
    column.nulls.Append(row, true);
    switch (column.type) {
      case TFieldType::ftString: {
        TextStore& text = column.text;
        switch (text.encoding) {
          case TextEncoding::kDictionary:
            // Code 0 exists even in a new dictionary, which starts out holding the empty text.
            text.AppendCode(0);
            break;
          case TextEncoding::kHeap:
            // The offset is the heap's present end, which is how SetString later recognises a row
            // filled straight after it was appended.
            text.offsets.push_back(static_cast<std::uint32_t>(text.bytes.size()));
            break;
          case TextEncoding::kFixed:
            // A null cell still takes its full width, because a row's bytes are found at row *
            // width.
            text.bytes.insert(text.bytes.end(), text.width, '\0');
            break;
        }
        break;
      }
      case TFieldType::ftFloat:
        column.floats.push_back(0.0);
        break;
      default:
        column.ints.push_back(0);
        break;
    }
  }
  dead_.Append(row, false);
  ++rowCount_;
  return row;
}

void ColumnStore::MarkDead(std::uint32_t row) {
  ++changes_;
  dead_.Set(row);
  ++deadCount_;
}

void ColumnStore::ResizeForLoad(std::uint32_t rows) {
  ++changes_;
  rowCount_ = rows;
  deadCount_ = 0;
  dead_.AssignAll(rows, false);
  for (Column& column : columns_) {
    column.nulls.AssignAll(rows, true);
    switch (column.type) {
      case TFieldType::ftString:
        // Back to an empty dictionary, whose code 0 is valid for all the rows at one byte each.
        column.text = TextStore();
        column.text.codes8.assign(rows, 0);
        break;
      case TFieldType::ftFloat:
        column.floats.assign(rows, 0.0);
        break;
      default:
        column.ints.assign(rows, 0);
        break;
    }
  }
}

void ColumnStore::SetLoadedRowCount(std::uint32_t rows) {
  ++changes_;
  rowCount_ = rows;
  deadCount_ = 0;
  dead_.AssignAll(rows, false);
}

void ColumnStore::SetNull(int column, std::uint32_t row) {
  ++changes_;
  Column& c = Col(column);
  switch (c.type) {
    case TFieldType::ftString: {
      TextStore& text = c.text;
      switch (text.encoding) {
        case TextEncoding::kDictionary:
          // Column::Str reads a dictionary cell without looking at its null bit, so the code
          // itself must lead to the empty text.
          text.SetCode(row, 0);
          break;
        case TextEncoding::kHeap:
          // The old value's bytes stay in the heap with no cell using them. This has to be tested
          // before the null bit is set below.
          if (!c.IsNull(row)) text.pristine = false;
          break;
        case TextEncoding::kFixed:
          std::memset(text.bytes.data() + std::size_t{row} * text.width, 0, text.width);
          break;
      }
      break;
    }
    case TFieldType::ftFloat:
      c.floats[row] = 0.0;
      break;
    default:
      c.ints[row] = 0;
      break;
  }
  c.nulls.Set(row);
}

void ColumnStore::SetInt(int column, std::uint32_t row, std::int32_t value) {
  ++changes_;
  Column& c = Col(column);
  c.nulls.Clear(row);
  c.ints[row] = value;
}

void ColumnStore::SetFloat(int column, std::uint32_t row, double value) {
  ++changes_;
  Column& c = Col(column);
  c.nulls.Clear(row);
  c.floats[row] = value;
}

void ColumnStore::TextTooLarge(int column) const {
  throw EDBClient("The text of field '" + fields_[static_cast<size_t>(column)].name +
                  "' exceeds 4 GiB");
}

// Works from an upper bound: a dictionary is charged for the value even if it already holds it,
// and a heap for the longest length prefix. A fixed column given its own width does not grow, so
// `after` stays 0.
void ColumnStore::CheckTextFits(int column, std::size_t bytes) const {
  const TextStore& text = Col(column).text;
  std::uint64_t after = 0;
  switch (text.encoding) {
    case TextEncoding::kDictionary:
      after = text.dict.TextBytes() + bytes;
      break;
    case TextEncoding::kHeap:
      after = text.bytes.size() + kMaxLengthPrefix + bytes;
      break;
    case TextEncoding::kFixed:
      // A value of another length turns the column into a heap.
      if (bytes != text.width)
        after = std::uint64_t{rowCount_} * (text.width + LengthPrefixSize(text.width)) +
                kMaxLengthPrefix + bytes;
      break;
  }
  if (after > kMaxTextBytes) TextTooLarge(column);
}

void ColumnStore::CheckText(int column, std::string_view value) const {
  if (!IsValidUtf8(value))
    throw EDBClient("Field '" + fields_[static_cast<size_t>(column)].name +
                    "' cannot hold text that is not UTF-8");
  CheckTextFits(column, value.size());
}

void ColumnStore::SetString(int column, std::uint32_t row, std::string_view value) {
  // Checked before anything is touched, so a value refused here leaves the table as it was.
  CheckText(column, value);
  ++changes_;
  Column& c = Col(column);
  TextStore& text = c.text;
  switch (text.encoding) {
    case TextEncoding::kDictionary: {
      const std::uint32_t before = text.dict.Size();
      const std::uint32_t code = text.dict.Intern(value);
      // The codes must be widened before the new one is stored: the 257th value has code 256,
      // which one byte cannot hold.
      if (text.dict.Size() != before)
        text.WidenCodes(TextStore::WidthFor(text.dict.Size()), reserved_);
      text.SetCode(row, code);
      c.nulls.Clear(row);
      // Only a newly added value can tip the balance. The cell is already written by now, so the
      // conversion carries it over; if the conversion fails, the column simply stays a dictionary.
      if (text.dict.Size() != before && DictionaryStopsPaying(text.dict.Size(), rowCount_) &&
          EncodeAsHeap(c, rowCount_)) {
        // The rows to come, at the length of those so far.
        text.offsets.reserve(reserved_);
        // Average length times the rows expected, plus an eighth: 1,000,000 bytes in 100,000 rows
        // with 400,000 reserved gives 10 * 400,000 / 8 * 9 = 4,500,000.
        if (rowCount_ != 0)
          text.bytes.reserve(text.bytes.size() / rowCount_ * std::max(reserved_, rowCount_) / 8 *
                             9);
      }
      return;
    }
    case TextEncoding::kFixed:
      if (value.size() == text.width) {
        if (!value.empty())
          std::memcpy(text.bytes.data() + std::size_t{row} * text.width, value.data(),
                      value.size());
        c.nulls.Clear(row);
        return;
      }
      // Once converted, the column takes the value through the heap case below.
      if (!EncodeAsHeap(c, rowCount_)) TextTooLarge(column);
      [[fallthrough]];
    case TextEncoding::kHeap: {
      // The value may be a view of another cell of this column. The copy lies outside the heap, so
      // the call repeats only once.
      if (value.data() >= text.bytes.data() &&
          value.data() < text.bytes.data() + text.bytes.size()) {
        const std::string copy(value);  // the heap may move as it grows
        return SetString(column, row, copy);
      }
      // Filling the last row, still null, keeps a pristine heap pristine (an appended record).
      const bool appending =
          c.IsNull(row) && row + 1 == rowCount_ && text.offsets[row] == text.bytes.size();
      text.pristine = text.pristine && appending;
      // The value goes at the end even when the row had one; the old bytes are left behind and
      // only the offset moves.
      const std::size_t at = text.bytes.size();
      const auto length = static_cast<std::uint32_t>(value.size());
      text.bytes.resize(at + LengthPrefixSize(length) + value.size());
      const std::size_t prefix = PutLengthPrefix(text.bytes.data() + at, length);
      if (!value.empty()) std::memcpy(text.bytes.data() + at + prefix, value.data(), value.size());
      text.offsets[row] = static_cast<std::uint32_t>(at);
      c.nulls.Clear(row);
      return;
    }
  }
}

// Counts the elements in use, not reserved capacity, and leaves out the dictionary's hash slots
// and ranks.
std::uint64_t ColumnStore::ColumnBytes(int column) const {
  const Column& c = Col(column);
  std::uint64_t bytes = 8 * c.nulls.WordCount() + 4 * c.ints.size() + 8 * c.floats.size();
  if (c.type == TFieldType::ftString) {
    const TextStore& text = c.text;
    bytes += text.codes8.size() + 2 * text.codes16.size() + 4 * text.codes32.size() +
             4 * text.offsets.size() + text.bytes.size();
    if (text.encoding == TextEncoding::kDictionary)
      bytes += 4 * text.dict.Offsets().size() + text.dict.Bytes().size();
  }
  return bytes;
}

void ColumnStore::ChooseEncodings(const TProgressEvent& progress) {
  ++changes_;
  std::uint64_t texts = 0, done = 0;
  // Counted beforehand so that progress knows the total: two text columns report 0, 1 and 2 of 2.
  for (const Column& column : columns_) texts += column.type == TFieldType::ftString;
  for (Column& column : columns_) {
    if (column.type != TFieldType::ftString) continue;
    if (progress) progress(done, texts);
    ChooseEncoding(column, rowCount_);
    ++done;
  }
  if (progress) progress(done, texts);
}
