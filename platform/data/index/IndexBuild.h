#pragma once
// Building an index: the live rows sorted by a list of fields.
#include <cstdint>
#include <vector>

#include "index/CacheAligned.h"
#include "index/KeyOrder.h"
#include "store/ColumnStore.h"

using RowList = CacheAlignedVector<std::uint32_t>;
using PrefixList = CacheAlignedVector<KeyPrefix>;

struct BuiltIndex {
  RowList rows;  // the row at each index position
  // When the first field is dictionary-coded: the first position of each of its ranks, and last
  // the number of rows (CodeRuns.h).
  std::vector<std::uint32_t> starts;
  // Otherwise: the first field's key prefix at each position.
  PrefixList prefixes;
  std::vector<TIndexSortStep> steps;  // how the rows were sorted, step by step
};

// Tables of this many rows and more sort packed keys in place, without a second buffer: a
// little slower, and what fits beside a table of a hundred million rows.
inline constexpr std::uint32_t kSortInPlaceFrom = 16'000'000;

// Sorts the live rows of `store` by `fields` (KeyOrder.h), ascending, ties in physical order.
// REQUIRES: fields is not empty and names columns of store.
BuiltIndex BuildIndex(const ColumnStore& store, const std::vector<int>& fields,
                      std::uint32_t sortInPlaceFrom = kSortInPlaceFrom);
