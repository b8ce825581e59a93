// Ranges: SetRange, the bounds written field by field, ApplyRange and CancelRange.
#include "DataSetTestTable.h"

namespace {

using Texts = std::vector<std::string>;

// Each test opens the customers table with the index fields it names, narrows the view through
// SetRange or through the bound-editing calls, and reads a column back to see which records
// remain. A range is a pair of composite keys compared in index order, so the expected lists
// depend on the index chosen. In the stepwise route SetRangeStart or SetRangeEnd picks the bound
// that later field writes go to, and nothing narrows until ApplyRange. Column leaves the cursor
// where it was, which the position checks after it rely on.
class RangeTest : public DataSetTest {
 protected:
  // Writes a bound field by field through the variant conversion, as a window does.
  void WriteBound(const std::vector<std::pair<std::string, std::string>>& values) {
    // The bound must already be open, and the pairs go in as listed. A value that fails to convert
    // throws out of the loop, leaving later pairs unwritten.
    for (const auto& [field, value] : values) ds.FieldByName(field).SetAsVariant(Variant(value));
  }
};

TEST_F(RangeTest, SetRangeIncludesBothBoundsAndGoesToTheFirstRecord) {
  OpenCustomers("CustNo");
  // Starting on the last record makes the later RecNo of 1 prove that SetRange moved the cursor.
  ds.Last();
  ds.SetRange({Variant("1003")}, {Variant("1006")});
  EXPECT_TRUE(ds.RangeActive());
  EXPECT_EQ(Column("CustNo"), (Texts{"1003", "1004", "1005", "1006"}));
  EXPECT_EQ(ds.RecNo(), 1);
  EXPECT_EQ(Current("CustNo"), "1003");
  // The two flags exclude the lower and the upper bound: here 1003 drops out and 1006 stays.
  ds.SetRange({Variant("1003")}, {Variant("1006")}, true, false);
  EXPECT_EQ(Column("CustNo"), (Texts{"1004", "1005", "1006"}));
  ds.SetRange({Variant("1003")}, {Variant("1006")}, false, true);
  EXPECT_EQ(Column("CustNo"), (Texts{"1003", "1004", "1005"}));
  // A lower bound above the upper one is no error; it gives an empty view that is at once at its
  // end.
  ds.SetRange({Variant("1006")}, {Variant("1003")});
  EXPECT_EQ(ds.RecordCount(), 0);
  EXPECT_TRUE(ds.Eof());
}

TEST_F(RangeTest, SetRangeBoundsOnlyTheFieldsGivenAndAnEmptyTextBoundsOnEmpty) {
  OpenCustomers("State;Credit Limit;LastName");
  ds.SetRange({Variant("CA")}, {Variant("NY")});
  EXPECT_EQ(ds.RecordCount(), 6);
  // 1002 and 1005 tie on State and Credit Limit, so LastName, which neither bound mentions,
  // decides their order.
  ds.SetRange({Variant("CA"), Variant("5000")}, {Variant("CA"), Variant("5000")});
  EXPECT_EQ(Column("CustNo"), (Texts{"1002", "1005"}));
  // The upper bound's empty second field admits only an empty Credit Limit among the CA
  // records.
  ds.SetRange({Variant("CA"), Variant("")}, {Variant("CA"), Variant("")});
  EXPECT_EQ(Column("CustNo"), (Texts{"1008"}));
  // The upper bound gives State alone, so it admits both NY records whatever their limit, beside
  // the four from CA.
  ds.SetRange({Variant("CA"), Variant("")}, {Variant("NY")});
  EXPECT_EQ(ds.RecordCount(), 6);
}

// Bounds are cut to the field's size (State: 2) both ways, so "CAX".."NYZ" is "CA".."NY".
TEST_F(RangeTest, BoundsAreCutToTheFieldsSize) {
  OpenCustomers("State");
  // Compared uncut, "CAX" would sort after "CA" and shut out the four CA records, leaving 2
  // instead of 6.
  ds.SetRange({Variant("CAX")}, {Variant("NYZ")});
  EXPECT_EQ(ds.RecordCount(), 6);
  ds.SetRangeStart();
  // The cut also applies to field writes: both bounds become "NY", whereas "NYA".."NYZ" as written
  // would hold no two-letter state.
  WriteBound({{"State", "NYA"}});
  ds.SetRangeEnd();
  WriteBound({{"State", "NYZ"}});
  ds.ApplyRange();
  EXPECT_EQ(Column("State"), (Texts{"NY", "NY"}));
}

TEST_F(RangeTest, SetRangeRefusesWhatDoesNotConvertAndKeepsTheRange) {
  OpenCustomers("State;Credit Limit");
  ds.SetRange({Variant("NY")}, {Variant("NY")});
  // The bad value is in the second field, after a good "CA", so this shows that a failed call does
  // not leave a half-changed range.
  EXPECT_EQ(MessageOf([&] {
              ds.SetRange({Variant("CA"), Variant("lots")}, {Variant("CA")});
            }),
            "'lots' is not a valid integer value for field 'Credit Limit'");
  EXPECT_EQ(Column("State"), (Texts{"NY", "NY"}));
  // Three values for a two-field index: the 2 in the message is the zero-based place of the third
  // value.
  EXPECT_EQ(MessageOf([&] {
              ds.SetRange({Variant("CA"), Variant("1"), Variant("2")}, {});
            }),
            "ClientDataSet1: List index out of bounds (2)");
}

TEST_F(RangeTest, BoundsWrittenFieldByFieldCoverEveryIndexField) {
  OpenCustomers("State;Credit Limit");
  ds.SetRangeStart();
  EXPECT_EQ(ds.State(), TDataSetState::dsSetKey);
  WriteBound({{"State", "CA"}});
  ds.SetRangeEnd();
  WriteBound({{"State", "NY"}});
  ds.ApplyRange();
  // The lower bound (CA, empty) admits every CA record; the upper (NY, empty) no NY record
  // with a limit.
  EXPECT_EQ(Column("State"), (Texts{"CA", "CA", "CA", "CA"}));
  ds.SetRangeStart();
  // Fields may be written in any order, and the names below match in any case. Keys compare as a
  // whole, so the range runs from (NY, 1000) to (TX, 2500), not 1000 to 2500 within each state.
  WriteBound({{"Credit Limit", "1000"}, {"State", "NY"}});
  ds.SetRangeEnd();
  WriteBound({{"state", "TX"}, {"credit limit", "2500"}});
  ds.ApplyRange();
  EXPECT_EQ(Column("CustNo"), (Texts{"1001", "1007", "1003", "1004"}));
}

TEST_F(RangeTest, AVariantThatDoesNotConvertLeavesTheBoundBeingEdited) {
  OpenCustomers("State;Credit Limit");
  ds.SetRangeStart();
  WriteBound({{"State", "CA"}});
  // An empty text is refused here, though SetRange accepts one for the same integer field as an
  // empty bound.
  EXPECT_EQ(MessageOf([&] {
              WriteBound({{"Credit Limit", ""}});
            }),
            "Invalid value for field 'Credit Limit'");
  EXPECT_EQ(ds.State(), TDataSetState::dsSetKey);
  EXPECT_EQ(MessageOf([&] { ds.FieldByName("LastName").SetAsString("x"); }),
            "Field 'LastName' is not indexed and cannot be modified");
  // Moving the cursor ends the key editing and stores the bound without applying it, so no range
  // is active yet.
  ds.First();  // commits the bound
  EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
  EXPECT_FALSE(ds.RangeActive());
  // EditRangeStart reopens the stored bound with its values, so "CA" is still there.
  ds.EditRangeStart();
  EXPECT_EQ(Current("State"), "CA");
  ds.Cancel();
}

TEST_F(RangeTest, KeyExclusiveBelongsToEachBound) {
  OpenCustomers("CustNo");
  ds.SetRangeStart();
  WriteBound({{"CustNo", "1002"}});
  ds.SetKeyExclusive(true);
  ds.SetRangeEnd();
  // The flag set for the start does not carry over when the end is opened.
  EXPECT_FALSE(ds.KeyExclusive());
  WriteBound({{"CustNo", "1004"}});
  ds.ApplyRange();
  EXPECT_EQ(Column("CustNo"), (Texts{"1003", "1004"}));
  // Only the end's flag changes; its value 1004 and the start's exclusion of 1002 are kept,
  // leaving 1003 alone.
  ds.EditRangeEnd();
  ds.SetKeyExclusive(true);
  ds.ApplyRange();
  EXPECT_EQ(Column("CustNo"), (Texts{"1003"}));
}

TEST_F(RangeTest, EqualBoundsChangeNothing) {
  OpenCustomers("State");
  ds.SetRange({Variant("CA")}, {Variant("NY")});
  // Off the first record, a needless rebuild would show as a jump back to record 1.
  ds.Next();
  EventLog log;
  ds.AddObserver(&log);
  ds.SetRange({Variant("CA")}, {Variant("NY")});
  EXPECT_EQ(ds.RecNo(), 2);
  EXPECT_TRUE(log.events.empty());
  // The same values with another exclusion flag make a different range, so the cursor returns to
  // the first record and one change event is sent.
  ds.SetRange({Variant("CA")}, {Variant("NY")}, false, true);
  EXPECT_EQ(ds.RecNo(), 1);
  EXPECT_EQ(log.events, (std::vector<TDataEvent>{TDataEvent::deDataSetChange}));
  // The log is local and is destroyed before the fixture's dataset, which must not keep a pointer
  // to it.
  ds.RemoveObserver(&log);
}

TEST_F(RangeTest, CancelRangeKeepsTheCurrentRecord) {
  OpenCustomers("State");
  ds.CancelRange();  // no range: nothing
  ds.SetRange({Variant("NY")}, {Variant("TX")});
  // The range holds four records, two from NY and two from TX. Its last, 1004, is also last in the
  // whole index, hence RecNo 8 once the range is gone.
  ds.Last();
  ds.CancelRange();
  EXPECT_FALSE(ds.RangeActive());
  EXPECT_EQ(ds.RecordCount(), 8);
  EXPECT_EQ(Current("CustNo"), "1004");
  EXPECT_EQ(ds.RecNo(), 8);
}

TEST_F(RangeTest, RangesNeedAnIndex) {
  OpenCustomers();
  // With no index there is no key order to bound, so both SetRange and ApplyRange refuse.
  EXPECT_EQ(MessageOf([&] { ds.SetRange({Variant("1")}, {Variant("2")}); }),
            "ClientDataSet1: No index currently active");
  EXPECT_EQ(MessageOf([&] { ds.ApplyRange(); }), "ClientDataSet1: No index currently active");
}

TEST_F(RangeTest, AFilterWorksInsideTheRange) {
  OpenCustomers("State");
  ds.SetRange({Variant("CA")}, {Variant("CA")});
  ds.SetFilter("[Credit Limit] >= 5000");
  ds.SetFiltered(true);
  EXPECT_EQ(Column("CustNo"), (Texts{"1005", "1002", "1006"}));
  // Moving to the second record, 1002, lets the last check show that cancelling kept the current
  // record and did not go to the first. The list itself stays the same because no record outside
  // CA passes the filter.
  ds.Next();
  ds.CancelRange();  // the filter stays, over the whole index
  EXPECT_EQ(Column("CustNo"), (Texts{"1005", "1002", "1006"}));
  EXPECT_EQ(Current("CustNo"), "1002");
}

}  // namespace
