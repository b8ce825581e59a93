#pragma once
// The change records of a version 3 file's log (TableFileFormat.h): made from what a table's
// edits changed, when a close appends them, and read back, checked and applied when the table
// is opened.
#include <cstdint>
#include <string>
#include <vector>

#include "store/ColumnStore.h"
#include "tablefile/TableFileHeader.h"
#include "tablefile/TableFileReader.h"

namespace tablefile {

// The checksum of a change record: of the first 24 bytes of its header and of its stored bytes.
std::uint64_t RecordChecksum(const char* head, const char* stored, std::size_t length);

// What one change record holds, by record number (from 0).
struct ChangedRecords {
  std::uint32_t recordsBefore = 0;      // the file's records, deleted or not, before the record
  std::vector<std::uint32_t> deleted;   // ascending, below recordsBefore
  std::vector<std::uint32_t> changed;   // ascending, below recordsBefore, not deleted
  std::vector<std::uint32_t> inserted;  // the store's rows that become the records after
                                        // recordsBefore, ascending
};

// The decoded bytes of a change record of `store`'s cells. Refuses, as the writer of a whole table
// does (RefuseWrite, naming `path`), a cell that the reader would refuse.
std::string EncodeChangeRecord(const ColumnStore& store, const ChangedRecords& records,
                               const std::string& path);

// The log of a file read and its records checked as far as they can be without the table: each
// record's framing, checksum, decoding, counts, numbers and cells. What the records will need of
// the table (the records they insert, the text they add) is known before the table is read, so
// that its memory is made large enough at once.
class ChangeLog {
 public:
  // REQUIRES: header.slot (version 3).
  ChangeLog(ByteSource& source, const FileHeader& header, const Refusal& refusal);
  ~ChangeLog();
  ChangeLog(const ChangeLog&) = delete;
  ChangeLog& operator=(const ChangeLog&) = delete;

  std::uint32_t InsertedRecords() const { return inserted_; }
  // What each record holds, in order.
  struct Summary {
    std::uint64_t number, stored, length, deleted, changed, inserted;
  };
  std::vector<Summary> Summaries() const;
  // The bytes of text the records give a field, length prefixes included.
  std::uint64_t TextBytes(int field) const { return textBytes_[static_cast<std::size_t>(field)]; }
  // Applies the records in order to `store`, the table of the base. Refuses what only the table
  // shows to be wrong (a record deleted or changed after it was deleted).
  void ApplyTo(ColumnStore& store) const;

 private:
  struct Record;
  void Parse(Record& record, std::uint64_t recordsBefore);

  const FileHeader& header_;
  const Refusal& refusal_;
  std::vector<Record> records_;
  std::uint32_t inserted_ = 0;
  std::vector<std::uint64_t> textBytes_;
};

}  // namespace tablefile
