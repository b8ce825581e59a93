/*
 * Turns a set of changed records into the payload of a log record, and replays such records on the
 * table loaded from the base of a version 3 file. Constructing a ChangeLog reads the log from the
 * base end to the committed end, and Parse checks each payload and notes where its cells are.
 * ApplyTo then writes the cells into the store, record by record in log order, without repeating
 * the bounds checks. EncodeChangeRecord, Parse and ApplyTo share one payload layout, so a change
 * to it has to reach all three. ApplyTo expects a store as the base left it, and applies the log
 * to it once.
 */
#include "tablefile/TableFileLog.h"

#include <xxhash.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "DBErrors.h"
#include "Utf8Check.h"
#include "store/FieldValue.h"
#include "store/TextEncodings.h"
#include "tablefile/TableFileCodecs.h"
#include "tablefile/TableFileFormat.h"
#include "tablefile/TableFileWriter.h"

namespace tablefile {

// Hashes the two buffers as one run of bytes, which spares joining them. Of the head only the
// first 24 bytes count, the stored length, the decoded length and the number; the checksum itself
// sits behind them at 24.
std::uint64_t RecordChecksum(const char* head, const char* stored, std::size_t length) {
  XXH3_state_t* state = XXH3_createState();
  XXH3_64bits_reset(state);
  XXH3_64bits_update(state, head, 24);
  XXH3_64bits_update(state, stored, length);
  const std::uint64_t sum = XXH3_64bits_digest(state);
  XXH3_freeState(state);
  return sum;
}

// Returns the payload only, neither compressed nor with a record header. The deleted and changed
// rows are written as given, and Parse demands both lists strictly ascending with no row in
// common, so the caller has to pass them that way.
std::string EncodeChangeRecord(const ColumnStore& store, const ChangedRecords& records,
                               const std::string& path) {
  std::string out;
  const auto numbers = [&out](const std::vector<std::uint32_t>& rows) {
    AppendLE<std::uint32_t>(out, static_cast<std::uint32_t>(rows.size()));
    for (const std::uint32_t row : rows) AppendLE<std::uint32_t>(out, row);
  };
  AppendLE<std::uint32_t>(out, records.recordsBefore);
  numbers(records.deleted);
  numbers(records.changed);
  // Only the count of inserted rows is stored. Reading numbers them from recordsBefore upward, so
  // they must be listed in that order.
  AppendLE<std::uint32_t>(out, static_cast<std::uint32_t>(records.inserted.size()));
  // Changed rows come first and inserted ones after them, in every field. Record::RowOf turns a
  // cell back into a row by this order.
  std::vector<std::uint32_t> rows = records.changed;
  rows.insert(rows.end(), records.inserted.begin(), records.inserted.end());
  for (int field = 0; field < store.FieldCount(); ++field) {
    const Column& column = store.Col(field);
    // The null bits stand before the values but are set while those are appended. They are reached
    // by index, as a pointer would not survive the string growing.
    const std::size_t nullsAt = out.size();
    out.append((rows.size() + 7) / 8, '\0');
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const std::uint32_t row = rows[i];
      if (column.IsNull(row)) {
        // Cell 9 sets bit 1 of the second byte. A null cell adds nothing to the values, so a
        // reader has to consult the bits to match values with cells.
        out[nullsAt + i / 8] = static_cast<char>(out[nullsAt + i / 8] | (1 << (i % 8)));
        continue;
      }
      // The tests that use this match those in Parse: a number, boolean or date that would be
      // refused on reading is reported while writing, with its record and field.
      const auto unsound = [&](const char* what) {
        RefuseWrite(path, "record " + std::to_string(std::uint64_t{row} + 1) + " of field '" +
                              store.Field(field).name + "' " + what);
      };
      switch (column.type) {
        case TFieldType::ftString: {
          const std::string_view value = column.Str(row);
          char prefix[kMaxLengthPrefix];
          out.append(prefix, PutLengthPrefix(prefix, static_cast<std::uint32_t>(value.size())));
          out += value;
          break;
        }
        case TFieldType::ftFloat:
          if (UnsoundFloat(column, row))
            unsound(std::isnan(column.floats[row]) ? "is not a number" : "is infinite");
          AppendLE<double>(out, column.floats[row]);
          break;
        // Everything that is neither text nor a float is held as a 32-bit integer, booleans and
        // dates included.
        default:
          if (column.type == TFieldType::ftBoolean && UnsoundBoolean(column, row))
            unsound("is not a boolean");
          if (column.type == TFieldType::ftDate && UnsoundDate(column, row))
            unsound("is a date outside the years 1 to 9999");
          AppendLE<std::int32_t>(out, column.ints[row]);
          break;
      }
    }
  }
  return out;
}

// One log record, its payload kept decoded and whole. The cells stay in there undecoded until
// ApplyTo; `fields` holds offsets and not pointers, so they stay right when the payload is moved.
struct ChangeLog::Record {
  std::uint64_t number = 0;
  std::uint64_t stored = 0;  // in the file, its header included
  std::string payload;       // decoded
  std::uint32_t recordsBefore = 0;
  std::vector<std::uint32_t> deleted, changed;
  std::uint32_t inserted = 0;
  struct Cells {
    std::size_t nulls = 0;   // where the field's null bits are in the payload
    std::size_t values = 0;  // and its values
  };
  std::vector<Cells> fields;

  std::size_t CellCount() const { return changed.size() + inserted; }
  // With changed rows 4 and 9 and 20 records before, cell 1 is row 9 and cell 3 is row 21, the
  // second one inserted.
  std::uint32_t RowOf(std::size_t cell) const {
    return cell < changed.size()
               ? changed[cell]
               : recordsBefore + static_cast<std::uint32_t>(cell - changed.size());
  }
  bool IsNull(const Cells& cells, std::size_t cell) const {
    return (static_cast<unsigned char>(payload[cells.nulls + cell / 8]) >> (cell % 8)) & 1;
  }
};

// Defined here because Record is complete only in this file, and destroying the records needs its
// full definition.
ChangeLog::~ChangeLog() = default;

ChangeLog::ChangeLog(ByteSource& source, const FileHeader& header, const Refusal& refusal)
    : header_(header), refusal_(refusal), textBytes_(header.fields.size(), 0) {
  // The slot is present in version 3 headers only, so a log can be opened for no other version.
  // ReadSlots has made sure that the base end is not past the committed end.
  const SlotState& state = header.slot->state;
  std::uint64_t pos = state.baseEnd, recordsSoFar = header.records;
  // The count may be trusted with an allocation, since ReadSlots held it to the number of record
  // headers that fit in the log.
  records_.resize(static_cast<std::size_t>(state.records));
  for (std::uint64_t number = 1; number <= state.records; ++number) {
    Record& record = records_[static_cast<std::size_t>(number - 1)];
    record.number = number;
    const std::string which = "log record " + std::to_string(number);
    const auto pastTheEnd = [&] { refusal.Damaged(which + " ends past the committed end"); };
    if (state.committedEnd - pos < kRecordHeaderSize) pastTheEnd();
    char head[kRecordHeaderSize];
    source.Read(pos, head, sizeof head);
    const auto stored = LoadLE<std::uint64_t>(head);
    const auto length = LoadLE<std::uint64_t>(head + 8);
    // Records are numbered from 1 without gaps, so one that is out of its place is noticed even if
    // its checksum is right.
    if (LoadLE<std::uint64_t>(head + 16) != number)
      refusal.Damaged(which + " has the number " +
                      std::to_string(LoadLE<std::uint64_t>(head + 16)));
    // The header was found to fit just above, so this subtraction cannot wrap. It also bounds the
    // buffer for the stored bytes by the committed end.
    if (stored > state.committedEnd - pos - kRecordHeaderSize) pastTheEnd();
    if (stored > length) refusal.Damaged(which + " is stored longer than it is");
    // The length comes from a header whose checksum is not verified yet. It is measured for this
    // record alone, not for the sum of the log.
    CheckFitsInMemory(length, refusal);
    std::string bytes(static_cast<std::size_t>(stored), '\0');
    source.Read(pos + kRecordHeaderSize, bytes.data(), bytes.size());
    // The checksum covers the bytes as stored, so it is tested before anything is decompressed.
    if (RecordChecksum(head, bytes.data(), bytes.size()) != LoadLE<std::uint64_t>(head + 24))
      refusal.Damaged(which + " fails its checksum");
    // No flag tells whether a record is compressed: stored shorter than its length it is, and at
    // equal length the bytes are the payload itself.
    if (stored < length) {
      record.payload.assign(static_cast<std::size_t>(length), '\0');
      if (!DecompressFrame(bytes.data(), bytes.size(), record.payload.data(),
                           record.payload.size()))
        refusal.Damaged(which + " does not decode");
    } else {
      record.payload = std::move(bytes);
    }
    record.stored = kRecordHeaderSize + stored;
    // Parse needs the count from before this record's own inserts, so the sum grows after it.
    // Deletions do not lower it, as dead rows keep their numbers: 100 records, then a log record
    // inserting 5 and deleting 3, make the next one begin at 105.
    Parse(record, recordsSoFar);
    recordsSoFar += record.inserted;
    inserted_ += record.inserted;
    pos += kRecordHeaderSize + stored;
  }
  if (pos != state.committedEnd)
    refusal.Damaged(UnexpectedBytes(state.committedEnd - pos) + " after the last log record");
}

std::vector<ChangeLog::Summary> ChangeLog::Summaries() const {
  std::vector<Summary> summaries;
  // The stored size includes the record header, the payload size does not, so a record that is not
  // compressed shows the first as the larger.
  for (const Record& record : records_)
    summaries.push_back(Summary{record.number, record.stored, record.payload.size(),
                                record.deleted.size(), record.changed.size(), record.inserted});
  return summaries;
}

// Checks everything that can be judged without the store, and fills in the lists and cell
// positions of the record. Whether a row is already dead is left to ApplyTo.
void ChangeLog::Parse(Record& record, std::uint64_t recordsBefore) {
  const std::string which = "log record " + std::to_string(record.number);
  const std::string& bytes = record.payload;
  std::size_t at = 0;
  // Steps over the given bytes and returns where they began. `at` never passes the payload's end,
  // so the subtraction cannot wrap.
  const auto take = [&](std::size_t length) {
    if (length > bytes.size() - at) refusal_.Damaged(which + " ends before its cells do");
    const std::size_t from = at;
    at += length;
    return from;
  };
  const auto number = [&] { return LoadLE<std::uint32_t>(bytes.data() + take(4)); };
  record.recordsBefore = number();
  if (record.recordsBefore != recordsBefore)
    refusal_.Damaged(which + " begins at " + std::to_string(record.recordsBefore) +
                     " records, but the table has " + std::to_string(recordsBefore) + " then");
  const auto numbers = [&](std::vector<std::uint32_t>& rows, const char* verb) {
    const std::uint32_t count = number();
    // Tested before the list is sized: each row takes 4 bytes, so a false count cannot allocate
    // more than the payload could fill.
    if (count > (bytes.size() - at) / 4) refusal_.Damaged(which + " ends before its cells do");
    rows.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      rows[i] = number();
      const std::string record = "record " + std::to_string(std::uint64_t{rows[i]} + 1);
      // Rows inserted by earlier log records may be named here, but not those this record inserts
      // itself.
      if (rows[i] >= recordsBefore)
        refusal_.Damaged(which + " " + verb + " " + record + ", past the table's " +
                         std::to_string(recordsBefore) + " records");
      // Strictly ascending order rules out duplicates and gives set_intersection below the sorted
      // lists it requires.
      if (i > 0 && rows[i] <= rows[i - 1])
        refusal_.Damaged(which + " lists " + record + " after record " +
                         std::to_string(std::uint64_t{rows[i - 1]} + 1));
    }
  };
  numbers(record.deleted, "deletes");
  numbers(record.changed, "changes");
  std::vector<std::uint32_t> both;
  std::set_intersection(record.deleted.begin(), record.deleted.end(), record.changed.begin(),
                        record.changed.end(), std::back_inserter(both));
  if (!both.empty())
    refusal_.Damaged(which + " both changes and deletes record " +
                     std::to_string(std::uint64_t{both[0]} + 1));
  record.inserted = number();
  if (record.inserted > std::numeric_limits<std::uint32_t>::max() - 1 - recordsBefore)
    refusal_.Damaged(which + " inserts more records than a table can hold");

  const std::size_t cells = record.CellCount();
  for (std::size_t field = 0; field < header_.fields.size(); ++field) {
    const FieldDef& def = header_.fields[field].def;
    Record::Cells place;
    place.nulls = take((cells + 7) / 8);
    std::size_t nulls = 0;
    for (std::size_t byte = 0; byte < (cells + 7) / 8; ++byte)
      nulls += static_cast<std::size_t>(
          std::popcount(static_cast<unsigned char>(bytes[place.nulls + byte])));
    // With 10 cells the second byte holds cells 8 and 9, so its upper six bits must be 0. Stray
    // bits would have been counted as nulls, and the number of filled cells would come out wrong.
    if (cells % 8 != 0 &&
        (static_cast<unsigned char>(bytes[place.nulls + cells / 8]) >> (cells % 8)) != 0)
      refusal_.Damaged(which + " marks cells past its last one null in field '" + def.name + "'");
    place.values = at;
    const auto bad = [&](std::size_t cell, const std::string& what) {
      refusal_.Damaged(which + " gives record " +
                       std::to_string(std::uint64_t{record.RowOf(cell)} + 1) + " of field '" +
                       def.name + "' " + what);
    };
    // Cannot wrap: with no bits beyond the last cell, there are at most as many nulls as cells.
    const std::size_t filled = cells - nulls;
    switch (def.type) {
      case TFieldType::ftString: {
        const std::size_t start = at;
        for (std::size_t cell = 0; cell < cells; ++cell) {
          if (record.IsNull(place, cell)) continue;
          std::string_view value;
          std::size_t size;
          // Texts differ in length, so each is bounded on its own as the walk goes on. ApplyTo
          // reads the same entries without an end to stop at and depends on this.
          if (!ReadHeapEntry(bytes.data() + at, bytes.data() + bytes.size(), value, size))
            bad(cell, "with a damaged length");
          if (!IsValidUtf8(value)) bad(cell, "text that is not UTF-8");
          at += size;
        }
        // Adds up over all log records, and counts the length prefixes along with the text.
        textBytes_[field] += at - start;
        break;
      }
      case TFieldType::ftFloat:
        if (filled > (bytes.size() - at) / 8) refusal_.Damaged(which + " ends before its cells do");
        // `value` moves on for filled cells only: if cells 0 and 2 are filled and cell 1 is null,
        // cell 2 is read from value 1.
        for (std::size_t cell = 0, value = 0; cell < cells; ++cell) {
          if (record.IsNull(place, cell)) continue;
          const double number = LoadLE<double>(bytes.data() + at + 8 * value++);
          if (!std::isfinite(number))
            bad(cell, std::isnan(number) ? "a value that is not a number" : "an infinite value");
        }
        at += 8 * filled;
        break;
      default:
        if (filled > (bytes.size() - at) / 4) refusal_.Damaged(which + " ends before its cells do");
        for (std::size_t cell = 0, value = 0; cell < cells; ++cell) {
          if (record.IsNull(place, cell)) continue;
          const auto number = LoadLE<std::int32_t>(bytes.data() + at + 4 * value++);
          // Leaves any bit but the lowest, so only 0 and 1 pass; -1 is refused as well.
          if (def.type == TFieldType::ftBoolean && (number & ~1) != 0)
            bad(cell, std::to_string(number) + ", not a boolean");
          if (def.type == TFieldType::ftDate && (number < kFirstDay || number > kLastDay))
            bad(cell, "day " + std::to_string(number) + ", outside the years 1 to 9999");
        }
        at += 4 * filled;
        break;
    }
    record.fields.push_back(place);
  }
  if (at != bytes.size())
    refusal_.Damaged(which + " holds " + UnexpectedBytes(bytes.size() - at) + " after its cells");
}

namespace {

// Codes of the values a dictionary held as it was read, which are in order, found by binary
// search, and of those the log adds, by a hash of their own: a dictionary's own hash would take
// longer to make than the whole open.
class DictionaryFinder {
 public:
  // Takes the dictionary's size as the end of its ordered part, so it has to be made before the
  // log adds a value.
  explicit DictionaryFinder(Dictionary& dict) : dict_(dict), sorted_(dict.Size()) {}

  std::uint32_t FindOrAdd(std::string_view text) {
    // The search stays within the values that were loaded, since added ones are appended out of
    // order. With "a", "c" and "f" loaded, "b" stops at "c", is not equal, and is then looked for
    // among the added.
    std::uint32_t low = 0, high = sorted_;
    while (low < high) {
      const std::uint32_t mid = low + (high - low) / 2;
      if (dict_.Value(mid) < text)
        low = mid + 1;
      else
        high = mid;
    }
    if (low < sorted_ && dict_.Value(low) == text) return low;
    if (const auto found = added_.find(std::string(text)); found != added_.end())
      return found->second;
    // Reached only when the text is in neither part, so no value enters the dictionary twice.
    const std::uint32_t code = dict_.AppendNew(text);
    added_.emplace(std::string(text), code);
    return code;
  }

 private:
  Dictionary& dict_;
  std::uint32_t sorted_;
  std::unordered_map<std::string, std::uint32_t> added_;
};

}  // namespace

// Replays the records in order, each on the rows the ones before it left. A refusal on the way
// leaves the earlier records applied, so the store is of no use after one.
void ChangeLog::ApplyTo(ColumnStore& store) const {
  std::vector<std::unique_ptr<DictionaryFinder>> finders(header_.fields.size());
  for (int field = 0; field < store.FieldCount(); ++field) {
    Column& column = store.Col(field);
    if (column.type == TFieldType::ftString && column.text.encoding == TextEncoding::kDictionary)
      finders[static_cast<std::size_t>(field)] =
          std::make_unique<DictionaryFinder>(column.text.dict);
  }
  for (const Record& record : records_) {
    const std::string which = "log record " + std::to_string(record.number);
    const auto named = [](std::uint32_t row) {
      return "record " + std::to_string(std::uint64_t{row} + 1);
    };
    // Both lists are tested before this record touches the store. Parse could not do it, as it has
    // no view of which rows are dead.
    for (const std::uint32_t row : record.deleted)
      if (store.IsDead(row))
        refusal_.Damaged(which + " deletes " + named(row) + ", which is deleted already");
    for (const std::uint32_t row : record.changed)
      if (store.IsDead(row))
        refusal_.Damaged(which + " changes " + named(row) + ", which is deleted");
    // The rows are appended before any cell is written, since cells address them by number. The
    // first lands at recordsBefore, which Parse has matched with the running count.
    for (std::uint32_t i = 0; i < record.inserted; ++i) store.AppendRow();
    const std::size_t cells = record.CellCount();
    for (int field = 0; field < store.FieldCount(); ++field) {
      const Record::Cells& place = record.fields[static_cast<std::size_t>(field)];
      Column& column = store.Col(field);
      const char* value = record.payload.data() + place.values;
      for (std::size_t cell = 0; cell < cells; ++cell) {
        const std::uint32_t row = record.RowOf(cell);
        if (record.IsNull(place, cell)) {
          // Only a changed cell may hold an old value to remove; an inserted one is left as
          // AppendRow made it.
          if (cell < record.changed.size()) store.SetNull(field, row);
          continue;
        }
        switch (column.type) {
          case TFieldType::ftString: {
            std::size_t size;
            const std::string_view text = HeapValue(value, &size);
            value += size;
            try {
              // Runs for both ways of storing below, as the dictionary one does not pass through
              // SetString. What the store objects to is reported as damage, with the log record's
              // number.
              store.CheckText(field, text);
            } catch (const EDBClient& error) {
              refusal_.Damaged(which + ": " + error.Message());
            }
            DictionaryFinder* finder = finders[static_cast<std::size_t>(field)].get();
            // The finders were made before the first record, but the encoding is asked anew for
            // each cell; a column that is no dictionary takes the general way.
            if (finder && column.text.encoding == TextEncoding::kDictionary) {
              TextStore& stored = column.text;
              const std::uint32_t code = finder->FindOrAdd(text);
              // Has to stand between adding the value and storing its code: the 257th value has
              // code 256, which does not fit into codes of one byte.
              stored.WidenCodes(TextStore::WidthFor(stored.dict.Size()));
              stored.SetCode(row, code);
              // Writing the code directly leaves the null bit to this line; without it a cell that
              // was null before would still read as null.
              column.nulls.Clear(row);
            } else {
              store.SetString(field, row, text);
            }
            break;
          }
          case TFieldType::ftFloat:
            store.SetFloat(field, row, LoadLE<double>(value));
            value += 8;
            break;
          default:
            store.SetInt(field, row, LoadLE<std::int32_t>(value));
            value += 4;
            break;
        }
      }
    }
    // Marks the rows and does not remove them, so the row numbers in later log records still hold.
    for (const std::uint32_t row : record.deleted) store.MarkDead(row);
  }
}

}  // namespace tablefile
