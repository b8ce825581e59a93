#pragma once
// A small customer table for the filter tests, and a helper that lists the rows a filter keeps.
#include <string>
#include <string_view>

#include "store/ColumnStore.h"
#include "DBTypes.h"

// Fields CustNo (integer), LastName, City, State (text), JoinDate (date), Balance (float),
// [Credit Limit] (integer), Active (boolean); eight rows, CustNo 1 to 8, with some null cells.
ColumnStore MakeFilterTestStore();

// The CustNo of each row `expression` matches, in row order, joined by spaces ("1 3 4").
std::string MatchingCustNos(const ColumnStore& store, std::string_view expression,
                            TFilterOptions options = 0);
