#pragma once
// A small customer table for the filter tests, and a helper that lists the rows a filter keeps.
#include <string>
#include <string_view>

#include "DBTypes.h"
#include "store/ColumnStore.h"

// Fields CustNo (integer), LastName, City, State (text), JoinDate (date), Balance (float),
// [Credit Limit] (integer), Active (boolean); eight rows, CustNo 1 to 8, with some null cells.
ColumnStore MakeFilterTestStore();

// Fields CustNo (integer), LastName and City (text); names and cities in many scripts:
//   1: Müller       Ørsted        7: STRASSE      İzmir
//   2: müller       Ängelholm     8: Иванов       Москва
//   3: Łukasiewicz  Łódź          9: Zoë          Boston
//   4: Σωκράτης     Αθήνα        10: null         '' (empty text)
//   5: ΣΩΚΡΆΤΗΣ     ΑΘΉΝΑ        11: Smith        null
//   6: Straße       Gießen
ColumnStore MakeInternationalStore();

// The CustNo of each row `expression` matches, in row order, joined by spaces ("1 3 4").
std::string MatchingCustNos(const ColumnStore& store, std::string_view expression,
                            TFilterOptions options = 0);
