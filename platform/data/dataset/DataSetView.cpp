// The view of the engine: the range slice, the filter's list of matches, and the cursor in it.
#include <algorithm>
#include <bit>
#include <numeric>

#include "DBErrors.h"
#include "dataset/DataSetEngine.h"

namespace {
// Keeps the view as the slice [low, high) of the order, narrowed under a filter to matches, an
// ascending list of order positions, with the cursor counting inside the result. ComputeSlice sets
// the bounds and BuildMatches scans between them, so the bounds must be current first. When one
// row leaves or enters the order, ForgetPosition and AdmitRow adjust the list in place, which
// spares a rescan.
constexpr std::uint32_t kPrefetchDistance = 64;  // records ahead of a walk
}

TClientDataSet::Engine::Engine(TClientDataSet& dataSet, ColumnStore table)
    : owner(dataSet), store(std::move(table)) {
  state = TDataSetState::dsBrowse;
  const auto fieldCount = static_cast<std::size_t>(store.FieldCount());
  fields.reserve(fieldCount);
  for (int i = 0; i < store.FieldCount(); ++i) fields.emplace_back(owner, i);
  edit.resize(fieldCount);
  probe.resize(fieldCount);
  for (KeyBuffer& key : keys) key.cells.resize(fieldCount);
  order.MakePhysical(store);
  ComputeSlice();
}

void TClientDataSet::Engine::Error(const std::string& message) const {
  DatabaseError(owner.Name(), message);
}

// Turns order position q into the view position of the first record at or after it. With matches
// {3, 7, 9}, q = 5 gives 1; unfiltered with low 10 and high 20, q = 25 gives 10. The result can
// equal the record count, so it needs limiting before use as a cursor.
std::uint32_t TClientDataSet::Engine::ViewPosFrom(std::uint32_t q) const {
  if (filtering)
    return static_cast<std::uint32_t>(std::lower_bound(matches.begin(), matches.end(), q) -
                                      matches.begin());
  return std::clamp(q, low, high) - low;
}

// Empty key values order before every filled value (KeyOrder.h), so a bound with an empty
// field admits, as a lower bound, everything from the filled fields before it on, and, as an
// upper bound, only empty values in that field. A bound covering no field does not restrict.
void TClientDataSet::Engine::ComputeSlice() {
  const std::uint32_t size = order.Size();
  low = 0;
  high = size;
  if (!rangeActive) return;
  // The flag passed to Bound decides whether equal keys are stepped over, hence its negation for
  // the upper bound. On keys 1, 3, 3, 5 an inclusive range 3 to 3 gives low 1 and high 3, which
  // holds both 3s.
  if (appliedStart.fieldCount > 0)
    low = order.Bound(store, SearchKey{&appliedStart.cells, appliedStart.fieldCount},
                      appliedStart.exclusive, 0, size);
  if (appliedEnd.fieldCount > 0)
    high = order.Bound(store, SearchKey{&appliedEnd.cells, appliedEnd.fieldCount},
                       !appliedEnd.exclusive, 0, size);
  // Crossed bounds become an empty slice. On the same keys, 3 to 3 exclusive at both ends gives
  // low 3 and high 1; without this, high - low would wrap.
  high = std::max(high, low);
}

const std::uint32_t* TClientDataSet::Engine::SliceRows(std::uint32_t p, std::uint32_t n) {
  // Without a row list, position and row number are the same, so the numbers are written out into
  // blockRows. That result lasts only until the next call that refills it.
  if (const std::uint32_t* rows = order.RowData(low + p)) return rows;
  blockRows.resize(n);
  std::iota(blockRows.begin(), blockRows.end(), low + p);
  return blockRows.data();
}

void TClientDataSet::Engine::BuildMatches() {
  // The scan is given the order's rows from 0 and starts at low, so matches holds order positions,
  // not offsets into the slice.
  matches.clear();
  expression->SelectPositions(order.RowData(0), low, high - low, matches);
}

// Expects the order to have lost position q already, since ComputeSlice reads its size. With
// matches {2, 5, 8}, q = 5 drops the 5 and moves the 8 down, leaving {2, 7}.
void TClientDataSet::Engine::ForgetPosition(std::uint32_t q) {
  if (filtering) {
    auto it = std::lower_bound(matches.begin(), matches.end(), q);
    if (it != matches.end() && *it == q) it = matches.erase(it);
    for (; it != matches.end(); ++it) --*it;
  }
  ComputeSlice();
}

std::uint32_t TClientDataSet::Engine::AdmitRow(std::uint32_t row) {
  const std::uint32_t q = order.PlaceOf(store, row);
  order.InsertAt(store, q, row);
  auto it = matches.end();
  if (filtering) {
    it = std::lower_bound(matches.begin(), matches.end(), q);
    // Positions from q on move up to make room: {2, 5, 8} with q = 5 becomes {2, 6, 9}. The
    // iterator stays valid, so inserting 5 there keeps the list ascending.
    for (auto later = it; later != matches.end(); ++later) ++*later;
  }
  ComputeSlice();
  if (filtering && q >= low && q < high && expression->Matches(row)) matches.insert(it, q);
  return q;
}

void TClientDataSet::Engine::Reposition(std::uint32_t p, bool atFirst) {
  const std::uint32_t count = Count();
  // A position past the end falls back to the last record, and eof is set only for an empty view.
  cursor = count == 0 ? 0 : std::min(p, count - 1);
  bof = count == 0 || atFirst;
  eof = count == 0;
}

void TClientDataSet::Engine::RestartView() {
  RebuildView();
  Reposition(0, true);
  Notify(TDataEvent::deDataSetChange);
}

void TClientDataSet::Engine::PrefetchAhead() const {
  const std::uint32_t count = Count();
  // Nothing is fetched within the last 64 records, which also keeps RowAt inside the view.
  if (cursor + kPrefetchDistance >= count) return;
  const std::uint32_t row = RowAt(cursor + kPrefetchDistance);
  const std::uint32_t nearer = RowAt(cursor + kPrefetchDistance / 2);
  // Bit f of readFields stands for field f, and each pass clears the lowest set bit, so only the
  // marked columns are fetched.
  for (std::uint64_t fields = readFields; fields != 0; fields &= fields - 1) {
    const Column& column = store.Col(std::countr_zero(fields));
    __builtin_prefetch(column.nulls.Words() + row / 64);
    switch (column.type) {
      case TFieldType::ftString: {
        const TextStore& text = column.text;
        switch (text.encoding) {
          case TextEncoding::kDictionary:
            text.WithCodes([&](const auto* codes) { __builtin_prefetch(codes + row); });
            break;
          case TextEncoding::kHeap:
            __builtin_prefetch(text.offsets.data() + row);
            // The text itself, for a record whose offset was fetched half the distance ago.
            __builtin_prefetch(text.bytes.data() + text.offsets[nearer]);
            break;
          case TextEncoding::kFixed:
            __builtin_prefetch(text.bytes.data() + std::size_t{row} * text.width);
            break;
        }
        break;
      }
      case TFieldType::ftFloat:
        __builtin_prefetch(column.floats.data() + row);
        break;
      default:
        __builtin_prefetch(column.ints.data() + row);
        break;
    }
  }
}

// Here beside BuildMatches, whose blocks it counts.
void TClientDataSet::Engine::NoteView() {
  TSearchCounters& note = NoteSearch(TSearchKind::skView);
  note.ranged = rangeActive;
  if (rangeActive) {
    note.binarySearches =
        (appliedStart.fieldCount > 0 ? 1 : 0) + (appliedEnd.fieldCount > 0 ? 1 : 0);
    note.keyFields = std::max(appliedStart.fieldCount, appliedEnd.fieldCount);
  }
  if (note.binarySearches > 0) {
    note.searched = order.Size();
    // The bit width is the step figure for one binary search: 1000 records give 10.
    note.steps = std::bit_width(note.searched);
  }
  note.slice = high - low;
  note.filtered = filtering;
  if (filtering) {
    note.scanned = note.slice;
    // Rounds up, so a partly filled last block counts as one.
    note.blocks = (note.slice + FilterExpression::kBlockRows - 1) / FilterExpression::kBlockRows;
  }
  note.kept = Count();
}
