#pragma once
// What the edits of an open table have changed since it was read from its file, noted as they
// are posted, so that a close can append just that to the file (TableFile.h, AppendTableChanges).
// Noting a change costs a number in a list, until the list would outgrow a bit a record, which it
// then becomes; deletions go in a list of their own, and the records past those read are the
// inserted ones and need no note. One owner: the dataset's engine notes, the close reads.
#include <cstdint>
#include <vector>

#include "store/ColumnStore.h"
#include "store/RowBits.h"
#include "tablefile/TableFileLog.h"

class TableChanges {
 public:
  // The table as it was read: `records` of them, all the file's.
  explicit TableChanges(std::uint32_t records = 0) : fileRecords_(records) {}

  // A posted edit of a record's cells.
  void NoteChanged(std::uint32_t row);
  // A record deleted. REQUIRES: it was live.
  void NoteDeleted(std::uint32_t row);
  // Once the changes are in the file, appended: the rows of the table no longer number the
  // file's records as they did (inserted records that were deleted again are not in it), so only
  // a full write may follow.
  void NoteAppended() { appended_ = true; }
  bool Appendable() const { return !appended_; }

  // The records changed, inserted or deleted, at most (a record changed and then deleted counts
  // twice): for the choice between an append and a full write.
  std::uint64_t Touched(const ColumnStore& store) const;
  // The change record of all of it. REQUIRES: `store` is the table these notes are of.
  tablefile::ChangedRecords Collect(const ColumnStore& store) const;

 private:
  std::uint32_t fileRecords_;
  std::vector<std::uint32_t> noted_;  // the records changed, as noted (some twice), while few
  RowBits changed_;                   // else a bit for each of the file's records
  std::uint32_t changedCount_ = 0;    // bits set
  std::vector<std::uint32_t> deleted_;
  bool appended_ = false;
};
