/*
 * Collects which of a table's original rows were edited or deleted, and turns that into sorted row
 * lists for one change record. Edits gather in a list or, past a certain size, in a bitmap that
 * takes the list over; rows numbered from fileRecords_ up count as inserted without a note.
 * Touched gives a quick upper count, while Collect drops duplicates and dead rows.
 */
#include "tablefile/TableChanges.h"

#include <algorithm>
#include <bit>
#include <utility>

void TableChanges::NoteChanged(std::uint32_t row) {
  if (row >= fileRecords_) return;  // inserted since the table was read
  if (changed_.WordCount() == 0) {
    noted_.push_back(row);
    // Past the bits' size the list becomes them.
    if (noted_.size() <= fileRecords_ / 32 + 64) return;
    // With 6400 file records the list holds up to 6400 / 32 + 64 = 264 notes, and the 265th moves
    // them here. Testing each bit first keeps a row noted twice from counting twice.
    changed_.AssignAll(fileRecords_, false);
    for (const std::uint32_t noted : std::exchange(noted_, {})) {
      changedCount_ += changed_.Test(noted) ? 0 : 1;
      changed_.Set(noted);
    }
    return;
  }
  if (changed_.Test(row)) return;
  changed_.Set(row);
  ++changedCount_;
}

void TableChanges::NoteDeleted(std::uint32_t row) {
  if (row < fileRecords_) deleted_.push_back(row);
}

std::uint64_t TableChanges::Touched(const ColumnStore& store) const {
  return std::uint64_t{changedCount_} + noted_.size() + deleted_.size() +
         (store.RowCount() - fileRecords_);
}

tablefile::ChangedRecords TableChanges::Collect(const ColumnStore& store) const {
  tablefile::ChangedRecords records;
  records.recordsBefore = fileRecords_;
  records.deleted = deleted_;
  std::sort(records.deleted.begin(), records.deleted.end());
  std::vector<std::uint32_t> noted = noted_;
  std::sort(noted.begin(), noted.end());
  noted.erase(std::unique(noted.begin(), noted.end()), noted.end());
  for (const std::uint32_t row : noted)
    if (!store.IsDead(row)) records.changed.push_back(row);
  for (std::size_t word = 0; word < changed_.WordCount(); ++word) {
    for (std::uint64_t bits = changed_.Words()[word]; bits != 0; bits &= bits - 1) {
      // Bit 5 of word 2 is row 133.
      const auto row = static_cast<std::uint32_t>(word * 64 + std::countr_zero(bits));
      if (!store.IsDead(row)) records.changed.push_back(row);
    }
  }
  for (std::uint32_t row = fileRecords_; row < store.RowCount(); ++row)
    if (!store.IsDead(row)) records.inserted.push_back(row);
  return records;
}
