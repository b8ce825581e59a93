// The block scan (Select) against row evaluation (Matches), and rows added after parsing.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "filter/FilterExpression.h"
#include "FilterTestStore.h"

namespace {

// The fixture's fields with `rows` random rows, about one cell in ten null.
ColumnStore MakeRandomStore(std::uint32_t rows) {
  ColumnStore store = MakeFilterTestStore();
  // The fixed seed gives the same random numbers on each run, so a failing expression fails again
  // with the same cells.
  std::mt19937 random(7);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const char* const names[] = {"Smith", "smithers", "Jones", "Lee", "SMYTHE", "Sm",
                               "Müller", "MÜLLER", "Straße", "STRASSE", ""};
  const char* const states[] = {"CA", "ca", "TX", "NY", "C"};
  // The fixture's own rows stay at the front and count towards `rows`; asking for no more than it
  // has adds nothing.
  while (store.RowCount() < rows) {
    const std::uint32_t row = store.AppendRow();
    // CustNo is row + 1, which carries on the fixture's 1 to 8, and it is set before the null
    // draw, so an added row has a CustNo whatever else it lacks.
    store.SetInt(0, row, static_cast<std::int32_t>(row + 1));
    for (int column = 1; column < store.FieldCount(); ++column) {
      // The cell is left as AppendRow made it, which is how the nulls come about.
      if (pick(10) == 0) continue;
      switch (column) {
        case 1:
          store.SetString(column, row, names[pick(11)]);
          break;
        case 2:
          store.SetString(column, row, pick(2) ? "Boston" : "Austin");
          break;
        case 3:
          store.SetString(column, row, states[pick(5)]);
          break;
        case 4:
          store.SetInt(column, row, 40000 + pick(7000));
          break;
        case 5:
          // Gives -500.00 to 3499.99 in steps of 0.01, so comparisons with 0, 100 and 1000 each
          // split the rows.
          store.SetFloat(column, row, pick(400000) / 100.0 - 500);
          break;
        case 6:
          store.SetInt(column, row, pick(20) * 500);
          break;
        default:
          store.SetInt(column, row, pick(2));
          break;
      }
    }
  }
  return store;
}

// The reference result for Select, made one row at a time. It lists positions within `rows`, not
// row numbers: if `rows` is 7, 2, 5 and just row 2 matches, the result is 1. Positions come out
// ascending, so Select has to give them in that order too.
std::vector<std::uint32_t> MatchingPositions(const FilterExpression& filter,
                                             const std::vector<std::uint32_t>& rows) {
  std::vector<std::uint32_t> positions;
  for (std::uint32_t p = 0; p < rows.size(); ++p)
    if (filter.Matches(rows[p])) positions.push_back(p);
  return positions;
}

TEST(FilterSelectTest, AgreesWithRowEvaluation) {
  const ColumnStore store = MakeRandomStore(5000);
  // A shuffled subset whose length is no multiple of the block size.
  std::vector<std::uint32_t> rows(store.RowCount());
  std::iota(rows.begin(), rows.end(), 0u);
  // After the shuffle a position and its row number differ, so a Select that confused the two
  // would not pass.
  std::shuffle(rows.begin(), rows.end(), std::mt19937(3));
  rows.resize(3333);

  const char* const expressions[] = {
      "State = 'CA' and Balance > 1000",
      "LastName = 'Sm*'",
      "LastName <> 'Sm*'",
      "LastName like 'sm%'",
      "State <> 'CA' and City < 'B'",
      "Active",
      "not Active",
      "[Credit Limit] >= 5000 or State = 'TX' or LastName is null",
      "not (State = 'CA' or Balance < 0) and (Active or JoinDate > '2020-01-01')",
      "(State = 'NY' or (Balance > 100 and not (City = 'Boston' or Active))) and CustNo <> 17",
      "State in ('CA', 'T*') and upper(LastName) = 'SMITH'",
      "Balance * 2 > [Credit Limit] or trim(City) like '%ton'",
      "1000 <= Balance",
      "false or CustNo = 4999",
      "LastName = 'müller' or LastName = 'STRAS*'",
      "LastName like '%ß%' or LastName > 'müllea'",
      "LastName = '' or Balance = null",
      "LastName in ('', 'strasse') and Active",
      "State in ('A','B','C','D','E','F','G','H','I','ca','TX') or CustNo in (1,2,3,4,5,6,7,8,9)",
      "CustNo <> 5 and CustNo <> 6 and State <> 'NY' and State <> 'C' and Balance > 0",
      "LastName in ('Sm*','S*','Jo*','a','b','c','d','e','f','g','MÜLLER') or State is null",
      "",
  };
  for (const TFilterOptions options : {TFilterOptions{0}, foCaseInsensitive, foNoPartialCompare}) {
    for (const char* expression : expressions) {
      // The options are an argument of Parse, so the expression is parsed anew for each of them.
      const auto filter = FilterExpression::Parse(expression, store, options);
      std::vector<std::uint32_t> selected = {42};  // Select appends
      filter->Select(rows.data(), static_cast<std::uint32_t>(rows.size()), selected);
      std::vector<std::uint32_t> expected = MatchingPositions(*filter, rows);
      // The entry put in beforehand must still be at the front; a Select that cleared or overwrote
      // its output would lose it.
      expected.insert(expected.begin(), 42);
      EXPECT_EQ(selected, expected) << expression << " (options " << int{options} << ")";
    }
  }
}

TEST(FilterSelectTest, SeesRowsAddedAfterParsing) {
  ColumnStore store = MakeFilterTestStore();
  // Parsed while the store has just the fixture's rows. A filter that kept pointers to column data
  // from this moment would read freed memory once the columns grow.
  const auto filter = FilterExpression::Parse("State = 'NY' and Balance > 10", store, 0);
  // Enough rows that every column vector reallocates.
  while (store.RowCount() < 3000) {
    const std::uint32_t row = store.AppendRow();
    store.SetString(3, row, row % 2 ? "NY" : "CA");
    // Balance equals the row number, so whether an added row matches can be read off its number:
    // it must be odd and above 10. Row 9 is odd but too small, row 12 is large enough but in CA.
    store.SetFloat(5, row, row);
  }
  EXPECT_TRUE(filter->Matches(2999));
  EXPECT_FALSE(filter->Matches(2998));
  std::vector<std::uint32_t> rows(store.RowCount());
  std::iota(rows.begin(), rows.end(), 0u);
  std::vector<std::uint32_t> selected;
  filter->Select(rows.data(), store.RowCount(), selected);
  // (2999 - 11) / 2 + 1 = 1495, so the fixture's own rows add no match. Here `rows` counts up from
  // 0, so positions and row numbers are the same.
  EXPECT_EQ(selected.size(), 1495u);  // the odd rows from 11 to 2999
  EXPECT_EQ(selected.front(), 11u);
}

}  // namespace
