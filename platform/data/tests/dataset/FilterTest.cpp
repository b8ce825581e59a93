// Filters: when the expression is parsed, the filtered view, and the find operations.
#include "DataSetTestTable.h"

namespace {

using Texts = std::vector<std::string>;

// Checks which records a filter expression lets through, and when it takes effect. The expression,
// its options and the on/off switch are set separately: with filtering off or the table closed
// they are only stored, and with filtering on each change rebuilds the view at once. The find
// operations use the same expression without narrowing the view, so they work while filtering is
// off. Later tests combine the filter with indexes, ranges and edits, where a posted record is
// tested again and enters, leaves or moves within the view.
class FilterTest : public DataSetTest {};

TEST_F(FilterTest, FilteringRestrictsTheViewAndGoesToItsFirstRecord) {
  OpenCustomers("CustNo");
  ds.Last();
  ds.SetFilter("State = 'CA'");
  EXPECT_EQ(ds.RecordCount(), 8);  // stored, not applied
  ds.SetFiltered(true);
  EXPECT_EQ(Column("CustNo"), (Texts{"1002", "1005", "1006", "1008"}));
  EXPECT_EQ(ds.RecNo(), 1);
  ds.Next();
  // With filtering already on, a new expression applies immediately and the cursor returns to the
  // first match, though it had moved on to the second record.
  ds.SetFilter("State = 'NY'");
  EXPECT_EQ(Column("CustNo"), (Texts{"1001", "1007"}));
  EXPECT_EQ(ds.RecNo(), 1);
  ds.SetFiltered(false);
  EXPECT_EQ(ds.RecordCount(), 8);
}

TEST_F(FilterTest, AnEmptyExpressionAdmitsEverything) {
  OpenCustomers();
  ds.SetFiltered(true);
  EXPECT_EQ(ds.RecordCount(), 8);
  EXPECT_TRUE(ds.FindLast());
  EXPECT_EQ(ds.RecNo(), 8);
  EXPECT_TRUE(ds.FindPrior());
  EXPECT_EQ(ds.RecNo(), 7);
}

TEST_F(FilterTest, ABadExpressionIsRefusedWhereItIsFirstNeeded) {
  OpenCustomers();
  ds.SetFilter("State = ");  // filtering off: stored unparsed
  EXPECT_EQ(ds.Filter(), "State = ");
  const std::string error = MessageOf([&] { ds.SetFiltered(true); });
  // The text is 8 characters long and positions count from 1, so 9 is just past its end, where the
  // value is missing.
  EXPECT_EQ(error, "Filter expression: expected a value after '=' at position 9");
  EXPECT_FALSE(ds.Filtered());
  EXPECT_EQ(MessageOf([&] { ds.FindFirst(); }), error);
  ds.SetFilter("State = 'TX'");
  ds.SetFiltered(true);
  // While filtering is on, the new expression is parsed before it replaces the old one, so a
  // refusal leaves the TX filter and its 2 records in force.
  EXPECT_EQ(MessageOf([&] { ds.SetFilter("Nope = 1"); }),
            "Filter expression: unknown field 'Nope' at position 1");
  EXPECT_EQ(ds.Filter(), "State = 'TX'");
  EXPECT_EQ(ds.RecordCount(), 2);
}

TEST_F(FilterTest, OptionsRefilterAtOnceAndApplyOnOpen) {
  ds.SetFilterOptions(foCaseInsensitive);  // closed: kept
  ds.SetFilter("LastName = 'smith*'");
  ds.SetFiltered(true);
  OpenCustomers();
  EXPECT_EQ(Column("CustNo"), (Texts{"1005", "1008", "1007", "1006"}));
  // Without partial compare the asterisk is an ordinary character, and no name contains one. With
  // options 0 it is a wildcard again, but the lower-case s then matches nothing.
  ds.SetFilterOptions(foCaseInsensitive | foNoPartialCompare);
  EXPECT_EQ(ds.RecordCount(), 0);
  ds.SetFilterOptions(0);
  EXPECT_EQ(ds.RecordCount(), 0);
  ds.SetFilter("LastName = 'Smith*'");
  EXPECT_EQ(ds.RecordCount(), 4);
}

TEST_F(FilterTest, OpenRefusesAFilterTheTableCannotTake) {
  ds.SetFilter("NoSuchField = 1");
  ds.SetFiltered(true);  // closed: kept
  EXPECT_EQ(MessageOf([&] { OpenCustomers(); }),
            "Filter expression: unknown field 'NoSuchField' at position 1");
  // A filter that fails to parse stops the open altogether, and the dataset stays closed until the
  // expression is replaced.
  EXPECT_FALSE(ds.Active());
  ds.SetFilter("CustNo > 1006");
  ds.Open();
  EXPECT_EQ(Column("CustNo"), (Texts{"1008", "1007"}));
}

TEST_F(FilterTest, FindsMoveAmongMatchesWhileFilteringIsOff) {
  OpenCustomers("CustNo");
  ds.SetFilter("State = 'TX' or State = 'NY'");
  EXPECT_TRUE(ds.FindFirst());
  EXPECT_EQ(Current("CustNo"), "1001");
  EXPECT_TRUE(ds.FindNext());
  EXPECT_EQ(Current("CustNo"), "1003");
  EXPECT_TRUE(ds.Found());
  EXPECT_TRUE(ds.FindNext());
  EXPECT_TRUE(ds.FindNext());
  EXPECT_EQ(Current("CustNo"), "1007");
  // 1007 is the last of the matches 1001, 1003, 1004 and 1007. A failed find clears Found and
  // leaves the cursor where it was.
  EXPECT_FALSE(ds.FindNext());
  EXPECT_FALSE(ds.Found());
  EXPECT_EQ(Current("CustNo"), "1007");
  EXPECT_TRUE(ds.FindPrior());
  EXPECT_EQ(Current("CustNo"), "1004");
  EXPECT_TRUE(ds.FindLast());
  EXPECT_EQ(Current("CustNo"), "1007");
  ds.First();
  EXPECT_FALSE(ds.FindPrior());
  EXPECT_EQ(ds.RecordCount(), 8);
}

TEST_F(FilterTest, FindsSearchFarInLargeViewsAndStayInTheRange) {
  std::vector<std::vector<std::string>> rows;
  // Below 5000 the remainder is 3 at Ids 3, 1703 and 3403 only, which puts long runs of misses
  // between the hits.
  for (int i = 0; i < 5000; ++i) rows.push_back({std::to_string(i), i % 1700 == 3 ? "hit" : "x"});
  OpenTable(MakeStore({{"Id", TFieldType::ftInteger}, {"Mark", TFieldType::ftString, 3}}, rows),
            "Id");
  ds.SetFilter("Mark = 'hit'");
  EXPECT_TRUE(ds.FindFirst());
  EXPECT_EQ(Current("Id"), "3");
  EXPECT_TRUE(ds.FindNext());
  EXPECT_EQ(Current("Id"), "1703");
  EXPECT_TRUE(ds.FindLast());
  EXPECT_EQ(Current("Id"), "3403");
  EXPECT_TRUE(ds.FindPrior());
  EXPECT_EQ(Current("Id"), "1703");
  // The bounds shut out the hits at 3 and 3403 by one each, so a find that strayed past the range
  // would land on them.
  ds.SetRange({Variant("4")}, {Variant("3402")});
  EXPECT_TRUE(ds.FindLast());
  EXPECT_EQ(Current("Id"), "1703");
  EXPECT_FALSE(ds.FindNext());
  EXPECT_TRUE(ds.FindFirst());
  // The range starts at Id 4, so 1703 is row 1703 - 4 + 1 = 1700 of the view.
  EXPECT_EQ(ds.RecNo(), 1700);
}

TEST_F(FilterTest, FindsOnAnEmptyViewFindNothing) {
  OpenCustomers("CustNo");
  ds.SetRange({Variant("5")}, {Variant("6")});
  EXPECT_FALSE(ds.FindFirst());
  EXPECT_FALSE(ds.FindLast());
  EXPECT_FALSE(ds.FindNext());
  EXPECT_FALSE(ds.FindPrior());
}

TEST_F(FilterTest, EditsKeepTheFilteredViewInStep) {
  OpenCustomers("CustNo");
  ds.SetFilter("State = 'CA'");
  ds.SetFiltered(true);
  ds.Edit();
  ds.FieldByName("State").SetAsString("TX");
  ds.Post();
  EXPECT_EQ(Column("CustNo"), (Texts{"1005", "1006", "1008"}));
  EXPECT_EQ(Current("CustNo"), "1005");
  ds.Append();
  ds.FieldByName("CustNo").SetAsString("1000");
  ds.FieldByName("State").SetAsString("CA");
  // The record is appended, but the index on CustNo puts 1000 first, and the cursor follows it
  // there.
  ds.Post();
  EXPECT_EQ(Column("CustNo"), (Texts{"1000", "1005", "1006", "1008"}));
  EXPECT_EQ(ds.RecNo(), 1);
  ds.Last();
  ds.Delete();
  EXPECT_EQ(Column("CustNo"), (Texts{"1000", "1005", "1006"}));
  ds.SetIndexFieldNames("LastName");  // a new order keeps the filter
  EXPECT_EQ(Column("CustNo"), (Texts{"1000", "1005", "1006"}));
  ds.SetFiltered(false);
  // Still 8: one record was added and one deleted, while 1002 only left the filter by moving to
  // TX.
  EXPECT_EQ(ds.RecordCount(), 8);
}

// Switching the filter off gives back the index's order as it stands, edits made while filtered
// included: walking it, scanning it, editing it and the key searches behave as on a view that was
// never filtered.
TEST_F(FilterTest, SwitchingTheFilterOffGivesBackTheWholeOrder) {
  OpenCustomers("LastName");
  ds.SetFilter("State = 'CA'");
  ds.SetFiltered(true);
  ASSERT_TRUE(ds.Locate("CustNo", Variant(1002), 0));
  ds.Edit();
  ds.FieldByName("LastName").SetAsString("Zane");  // moves to the end, still in the filter
  ds.Post();
  ds.SetFiltered(false);
  EXPECT_EQ(ds.RecordCount(), 8);
  EXPECT_EQ(ds.RecNo(), 1);
  Texts walked;
  for (ds.First(); !ds.Eof(); ds.Next()) walked.push_back(Current("CustNo"));
  EXPECT_EQ(walked, (Texts{"1003", "1004", "1001", "1005", "1007", "1008", "1006", "1002"}));
  const TField& lastName = ds.FieldByName("LastName");
  const Variant smith("Smith");
  int scanned = 0;
  for (ds.First(); !ds.Eof() && !lastName.ValueEquals(smith); ds.Next()) ++scanned;
  // The scan passes 1003, 1004 and 1001 before it meets the first Smith, 1005.
  EXPECT_EQ(scanned, 3);
  EXPECT_TRUE(ds.FindKey({Variant("Jones")}));
  EXPECT_EQ(ds.RecNo(), 3);
  ds.Edit();
  ds.FieldByName("LastName").SetAsString("Aaron");
  ds.Post();
  // Aaron sorts after the blank name of 1003, so the record moves from row 3 to row 2.
  EXPECT_EQ(ds.RecNo(), 2);
  ds.FindNearest({Variant("Smithers")});
  EXPECT_EQ(Current("CustNo"), "1008");
  ds.SetKey();
  // After SetKey this write fills the search key, not the current record: 1008 keeps its name, as
  // the last check shows.
  ds.FieldByName("LastName").SetAsString("Zane");
  EXPECT_TRUE(ds.GotoKey());
  EXPECT_EQ(ds.RecNo(), 8);
  ds.SetFiltered(true);  // and on again: the edits seen
  EXPECT_EQ(Column("CustNo"), (Texts{"1005", "1008", "1006", "1002"}));
}

// A comparison with a blank field is unknown, and so is its negation: neither keeps the record,
// in the filtered view or when a posted record is tested again.
TEST_F(FilterTest, ANegatedComparisonLeavesOutBlankRecords) {
  OpenCustomers("CustNo");
  ds.SetFiltered(true);
  ds.SetFilter("not (LastName = 'Smith' or Balance > 100)");
  EXPECT_EQ(Column("CustNo"), (Texts{"1001", "1006", "1008"}));
  ds.SetFilter("Joined <= '2019-01-01'");
  EXPECT_EQ(Column("CustNo"), (Texts{"1002", "1006"}));
  // This is the negation of the previous filter's opposite and must give the same two records; if
  // unknown were treated as false, the negation would let the blank dates in.
  ds.SetFilter("not (Joined > '2019-01-01')");
  EXPECT_EQ(Column("CustNo"), (Texts{"1002", "1006"}));
  ds.Edit();
  ds.FieldByName("Joined").SetAsString("");
  ds.Post();
  EXPECT_EQ(Column("CustNo"), (Texts{"1006"}));
  for (const char* joined : {"2010-01-01", ""}) {
    ds.Append();
    // An empty date string has a zero first character, so the dated record becomes 1000 and enters
    // the view, and the blank one becomes 1009 and stays out.
    ds.FieldByName("CustNo").SetAsString(joined[0] ? "1000" : "1009");
    ds.FieldByName("Joined").SetAsString(joined);
    ds.Post();
  }
  EXPECT_EQ(Column("CustNo"), (Texts{"1000", "1006"}));
}

// A view long enough to be filtered in parts on several threads: the same records, counters and
// edits as one thread gives.
TEST_F(FilterTest, ALargeRangeInIndexOrderFiltersAsOneThreadWould) {
  constexpr int kRows = 90000;
  std::vector<std::vector<std::string>> rows;
  rows.reserve(kRows);
  int expected = 0, unmarked = 0;
  for (int i = 0; i < kRows; ++i) {
    // 7919 and 1000 share no factor, so every 1000 consecutive rows hit each group once, giving 90
    // rows per group. The largest product is about 713 million and fits in an int.
    const int group = i * 7919 % 1000;  // index order is scattered over the table
    const bool mark = i % 3 == 0, inRange = group >= 50 && group <= 949;
    expected += mark && i > 1000 && inRange;
    unmarked += !mark && inRange;
    rows.push_back({std::to_string(i), std::to_string(group), mark ? "a" : "b"});
  }
  OpenTable(MakeStore({{"Id", TFieldType::ftInteger},
                       {"Grp", TFieldType::ftInteger},
                       {"Mark", TFieldType::ftString, 1}},
                      rows),
            "Grp");
  ds.SetRange({Variant("50")}, {Variant("949")});
  ds.SetFilter("Mark = 'a' and Id > 1000");
  ds.SetFiltered(true);
  ASSERT_EQ(ds.RecordCount(), expected);
  const TSearchCounters note = ds.LastSearch();
  // Only the range is scanned, not all 90000 rows.
  EXPECT_EQ(note.scanned, 81000u);  // 900 groups of 90
  EXPECT_EQ(note.blocks, 80u);
  EXPECT_EQ(note.kept, static_cast<std::uint32_t>(expected));
  int seen = 0, lastGroup = 50;
  for (ds.First(); !ds.Eof(); ds.Next(), ++seen) {
    const int group = std::stoi(Current("Grp"));
    ASSERT_GE(group, lastGroup);
    ASSERT_LE(group, 949);
    ASSERT_EQ(Current("Mark"), "a");
    ASSERT_GT(std::stoi(Current("Id")), 1000);
    lastGroup = group;
  }
  EXPECT_EQ(seen, expected);
  // Posting re-tests the record.
  ds.First();
  ds.Edit();
  ds.FieldByName("Mark").SetAsString("b");
  ds.Post();
  EXPECT_EQ(ds.RecordCount(), expected - 1);
  ds.SetFilter("Mark = 'b'");
  // This filter has no Id condition, so it finds all the unmarked rows of the range plus the one
  // just changed to b.
  EXPECT_EQ(ds.RecordCount(), unmarked + 1);
}

}  // namespace
