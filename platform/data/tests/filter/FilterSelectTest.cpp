// The block scan (Select) against row evaluation (Matches), and rows added after parsing.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "FilterTestStore.h"
#include "filter/FilterExpression.h"

namespace {

// The fixture's fields with `rows` random rows, about one cell in ten null.
ColumnStore MakeRandomStore(std::uint32_t rows) {
  // Starts from the eight fixture rows. MakeFilterTestStore has already called
  // ApplyTextEncodingUnderTest, so the random rows are appended after that step.
  ColumnStore store = MakeFilterTestStore();
  // The fixed seed makes the generator repeat its sequence, so a failing row can be found again in
  // the next run.
  std::mt19937 random(7);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // The bounds passed to pick for these two arrays, 11 and 5, are their lengths and must change
  // with them.
  const char* const names[] = {"Smith",  "smithers", "Jones",  "Lee",     "SMYTHE", "Sm",
                               "Müller", "MÜLLER",   "Straße", "STRASSE", ""};
  const char* const states[] = {"CA", "ca", "TX", "NY", "C"};
  while (store.RowCount() < rows) {
    const std::uint32_t row = store.AppendRow();
    store.SetInt(0, row, static_cast<std::int32_t>(row + 1));
    // Begins at column 1: CustNo is set on each row and so is never null. Skipping a cell here is
    // what leaves it null.
    for (int column = 1; column < store.FieldCount(); ++column) {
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
          // From -500 to 3499.99 in hundredths, so comparisons with 0, 100 and 1000 each have rows
          // on both sides.
          store.SetFloat(column, row, pick(400000) / 100.0 - 500);
          break;
        case 6:
          // Multiples of 500 from 0 to 9500, so some rows meet the bound of [Credit Limit] >= 5000
          // exactly.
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

// Returns indexes into `rows`, not row numbers: if rows[4] is 812 and row 812 matches, 4 is added.
// Select reports its results the same way, which is what makes the two lists comparable.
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
  std::shuffle(rows.begin(), rows.end(), std::mt19937(3));
  rows.resize(3333);

  // Mixes plain comparisons, wildcards, null tests, nested and/or/not, computed operands, a
  // constant on the left, short and long lists, and the empty filter, which has no condition at
  // all.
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
  // Options are given to Parse, so each expression is parsed afresh for each of the three
  // settings.
  for (const TFilterOptions options : {TFilterOptions{0}, foCaseInsensitive, foNoPartialCompare}) {
    for (const char* expression : expressions) {
      const auto filter = FilterExpression::Parse(expression, store, options);
      std::vector<std::uint32_t> selected = {42};  // Select appends
      filter->Select(rows.data(), static_cast<std::uint32_t>(rows.size()), selected);
      // Both lists come from the same filter object, so this proves that the two ways of
      // evaluating agree, not that either gives the right answer.
      std::vector<std::uint32_t> expected = MatchingPositions(*filter, rows);
      expected.insert(expected.begin(), 42);
      EXPECT_EQ(selected, expected) << expression << " (options " << int{options} << ")";
    }
  }
}

TEST(FilterSelectTest, SeesRowsAddedAfterParsing) {
  ColumnStore store = MakeFilterTestStore();
  // Parsed while the store holds only the eight fixture rows, none of them in NY; whatever matches
  // later must come from rows appended after this.
  const auto filter = FilterExpression::Parse("State = 'NY' and Balance > 10", store, 0);
  // Enough rows that every column vector reallocates.
  while (store.RowCount() < 3000) {
    const std::uint32_t row = store.AppendRow();
    store.SetString(3, row, row % 2 ? "NY" : "CA");
    // Balance equals the row number, so row 9, though in NY, fails Balance > 10 and row 11 is the
    // first to pass.
    store.SetFloat(5, row, row);
  }
  EXPECT_TRUE(filter->Matches(2999));
  EXPECT_FALSE(filter->Matches(2998));
  std::vector<std::uint32_t> rows(store.RowCount());
  // With rows[p] equal to p, the positions Select returns can be read directly as row numbers
  // below.
  std::iota(rows.begin(), rows.end(), 0u);
  std::vector<std::uint32_t> selected;
  filter->Select(rows.data(), store.RowCount(), selected);
  EXPECT_EQ(selected.size(), 1495u);  // the odd rows from 11 to 2999
  EXPECT_EQ(selected.front(), 11u);
}

// Long enough to be split over threads, a few parts beyond the fewest rows that are.
constexpr std::uint32_t kSplitRows = 70 * FilterExpression::kBlockRows + 77;

// Through SelectPositions, against Matches on one thread: physical order from a position past
// the first, and a shuffled order. Joined text and sets looked up ignoring case are evaluated
// with buffers; run under a thread checker this is where sharing one would show.
TEST(FilterSelectTest, SplitRunsKeepWhatOneThreadKeeps) {
  // The 900 extra rows let a run of kSplitRows start at position 900 and end exactly at the last
  // row.
  const ColumnStore store = MakeRandomStore(kSplitRows + 900);
  std::vector<std::uint32_t> shuffled(store.RowCount());
  std::iota(shuffled.begin(), shuffled.end(), 0u);
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
  struct Case {
    const char* expression;
    TFilterOptions options;
    // What PrepareShared must return. The one case expecting false joins texts with +; it must
    // still keep the same rows as the others do.
    bool shared;
  };
  const Case cases[] = {
      {"State = 'CA' and Balance > 1000", 0, true},
      {"LastName = 'Sm*'", foCaseInsensitive, true},
      {"not (State = 'CA' or Balance < 0) and (Active or JoinDate > '2020-01-01')", 0, true},
      {"LastName in ('Sm*','S*','Jo*','a','b','c','d','e','f','g','MÜLLER')", foCaseInsensitive,
       true},
      {"upper(LastName) in ('SMITH','STRASSE','MÜLLER','A','B','C','D','E','F')", 0, true},
      {"LastName like '%ß%' or trim(City) like '%ton'", foCaseInsensitive, true},
      {"LastName + City = 'SmithBoston' or State + '' = 'TX'", 0, false},
      {"", 0, true},
  };
  for (const Case& c : cases) {
    const auto filter = FilterExpression::Parse(c.expression, store, c.options);
    EXPECT_EQ(filter->PrepareShared(), c.shared) << c.expression;
    const std::uint32_t first = 900;
    // The leading 7 is there before the call and must still be first after it, which shows that
    // results are added behind existing content.
    std::vector<std::uint32_t> physical = {7}, byOrder = {7};  // SelectPositions appends
    std::vector<std::uint32_t> expectPhysical = {7}, expectByOrder = {7};
    filter->SelectPositions(nullptr, first, kSplitRows, physical);
    filter->SelectPositions(shuffled.data(), first, kSplitRows, byOrder);
    // In both runs q is a position. Without an order it is also the row tested; with one the row
    // is shuffled[q], yet q is still what gets kept.
    for (std::uint32_t q = first; q < first + kSplitRows; ++q) {
      if (filter->Matches(q)) expectPhysical.push_back(q);
      if (filter->Matches(shuffled[q])) expectByOrder.push_back(q);
    }
    EXPECT_EQ(physical, expectPhysical) << c.expression;
    EXPECT_EQ(byOrder, expectByOrder) << c.expression;
  }
}

// An expression whose evaluation fails at some rows, on as many threads as SelectPositions uses.
class FailingFilter final : public FilterExpression {
 public:
  explicit FailingFilter(std::vector<std::uint32_t> failing) : failing_(std::move(failing)) {}
  // Only reads failing_, so several threads may call it on one object at once. The search ignores
  // the order of the list, which lets a case name its failing rows in any order.
  bool Matches(std::uint32_t row) const override {
    if (std::find(failing_.begin(), failing_.end(), row) != failing_.end())
      throw std::runtime_error("row " + std::to_string(row));
    // Keeping every third row means that matches come before the failure, so there is something to
    // throw away when it happens.
    return row % 3 == 0;
  }
  bool PrepareShared() const override { return true; }
  std::string ToString() const override { return "failing"; }

 private:
  std::vector<std::uint32_t> failing_;
};

TEST(FilterSelectTest, AFailureReachesTheCallerOnceAndKeepsNothing) {
  // The earliest failure is reported, whichever thread meets its row first; a short run fails
  // on the calling thread alone.
  struct Case {
    std::uint32_t count;
    std::vector<std::uint32_t> failing;
    std::string message;
  };
  // The first case lists its failing rows from last to first, so 20000 can be reported only by
  // comparing rows, not by taking the first listed. The second fails at the very last row, after
  // all other rows have been evaluated. Each failing row must lie below count, or nothing would be
  // thrown.
  const Case cases[] = {
      {kSplitRows, {kSplitRows - 5, 40000, 20000}, "row 20000"},
      {kSplitRows, {kSplitRows - 1}, "row " + std::to_string(kSplitRows - 1)},
      {2000, {1500, 1900}, "row 1500"},
  };
  for (const Case& c : cases) {
    const FailingFilter filter(c.failing);
    std::vector<std::uint32_t> out = {1, 2, 3};
    // Counted because the message check sits inside the catch block: without the count, a call
    // that threw nothing would skip that check unnoticed.
    int caught = 0;
    try {
      filter.SelectPositions(nullptr, 0, c.count, out);
    } catch (const std::runtime_error& error) {
      ++caught;
      EXPECT_EQ(error.what(), c.message);
    }
    EXPECT_EQ(caught, 1) << c.message;
    // In the short run rows 0, 3, 6 and so on match before row 1500 fails, yet none of them may
    // appear behind the caller's three values.
    EXPECT_EQ(out, (std::vector<std::uint32_t>{1, 2, 3})) << c.message;
  }
}

}  // namespace
