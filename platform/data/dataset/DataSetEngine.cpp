// The engine's own: made on a table, its cursor placed when the view changed, and the prefetch
// of a walk in index order.
#include "dataset/DataSetEngine.h"

#include <algorithm>
#include <bit>

#include "DBErrors.h"

namespace {
constexpr std::uint32_t kPrefetchDistance = 64;  // records ahead of a walk
}

// Members initialise in the order the header declares them, so `store_` must stay declared ahead
// of `keys_`, `view_` and `changes_`: they are built from it, and `table` is already moved from by
// then.
TClientDataSet::Engine::Engine(TClientDataSet& dataSet, ColumnStore table,
                               TableFileIdentity loadedFile)
    : owner_(dataSet),
      store_(std::move(table)),
      keys_(store_, dataSet.Name()),
      view_(store_, keys_, *this),
      changes_(store_.RowCount()),
      loadedFile_(loadedFile) {
  SetState(TDataSetState::dsBrowse);
  const auto fieldCount = static_cast<std::size_t>(store_.FieldCount());
  fields_.reserve(fieldCount);
  for (int i = 0; i < store_.FieldCount(); ++i)
    fields_.emplace_back(owner_, i, Walk(), view_.Bounds(), store_.Changes());
  edit_.resize(fieldCount);
  probe_.resize(fieldCount);
}

void TClientDataSet::Engine::Error(const std::string& message) const {
  DatabaseError(owner_.Name(), message);
}

void TClientDataSet::Engine::Reposition(std::uint32_t p, bool atFirst) {
  const std::uint32_t count = Count();
  // Past the end, the last record is taken: p = 9 in a view of 5 gives 4. The empty case is tested
  // first because `count - 1` would wrap around.
  cursor = count == 0 ? 0 : std::min(p, count - 1);
  bof = count == 0 || atFirst;
  eof = count == 0;
}

void TClientDataSet::Engine::StartOnNewView() {
  NoteView();
  Reposition(0, true);
  Notify(TDataEvent::deDataSetChange);
}

void TClientDataSet::Engine::StartView(bool filtered) {
  if (filtered) {
    // Parsed before the switch, as SetFiltering requires; if parsing throws, filtering has not
    // been turned on.
    Expression();
    view_.SetFiltering(true);
  }
  NoteView();
  // Unlike StartOnNewView, this sends no event to data sources.
  Reposition(0, true);
}

void TClientDataSet::Engine::PrefetchAhead() const {
  const std::uint32_t count = Count();
  // With 100 records, cursor 35 still prefetches record 99; from 36 on there is nothing left to
  // fetch.
  if (cursor + kPrefetchDistance >= count) return;
  const std::uint32_t row = RowAt(cursor + kPrefetchDistance);
  const std::uint32_t nearer = RowAt(cursor + kPrefetchDistance / 2);
  // Each pass clears the lowest set bit: 0b1010 visits field 1, then field 3.
  for (std::uint64_t fields = readFields; fields != 0; fields &= fields - 1) {
    const Column& column = store_.Col(std::countr_zero(fields));
    // One word holds the null bits of 64 rows, so row 130 is in word 2.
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
            // Widened first, so that the product is not cut to 32 bits.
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
