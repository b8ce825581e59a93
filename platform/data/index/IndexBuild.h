#pragma once
// Building an index: the live rows sorted by a list of fields.
#include <cstdint>
#include <vector>

#include "index/KeyOrder.h"
#include "store/ColumnStore.h"

struct BuiltIndex {
  std::vector<std::uint32_t> rows;  // the row at each index position
  // The first field's key at each position: its code when the field is dictionary-coded
  // (`codes`), else its key prefix (`prefixes`).
  std::vector<std::uint32_t> codes;
  std::vector<KeyPrefix> prefixes;
  std::vector<TIndexSortStep> steps;  // how the rows were sorted, step by step
};

// Tables of this many rows and more sort packed keys in place, without a second buffer: a
// little slower, and what fits beside a table of a hundred million rows.
inline constexpr std::uint32_t kSortInPlaceFrom = 16'000'000;

// Sorts the live rows of `store` by `fields` (KeyOrder.h), ascending, ties in physical order.
// REQUIRES: fields is not empty and names columns of store.
BuiltIndex BuildIndex(const ColumnStore& store, const std::vector<int>& fields,
                      std::uint32_t sortInPlaceFrom = kSortInPlaceFrom);
