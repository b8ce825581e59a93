#pragma once
// Building an index: the live rows sorted by a list of fields.
#include <cstdint>
#include <vector>

#include "ColumnStore.h"

// Sorts the live rows of `store` by `fields` (KeyOrder.h), ascending, ties in physical order.
// On return rows[i] is the row at index position i and prefix[i] its prefix of fields[0].
// REQUIRES: fields is not empty and names columns of store.
void BuildIndex(const ColumnStore& store, const std::vector<int>& fields,
                std::vector<std::uint32_t>& rows, std::vector<std::uint64_t>& prefix);
