// Key searches on the active index: FindKey, FindNearest and the set-key state with GotoKey and
// GotoNearest.
#include "DataSetTestTable.h"

namespace {

class KeySearchTest : public DataSetTest {};

TEST_F(KeySearchTest, FindKeyFindsExactlyOrLeavesTheCursor) {
  OpenCustomers("LastName");
  EXPECT_TRUE(ds.FindKey({Variant("Smith")}));
  EXPECT_EQ(Current("CustNo"), "1005");  // the first of two
  EXPECT_EQ(ds.RecNo(), 5);
  EXPECT_FALSE(ds.FindKey({Variant("Smit")}));
  EXPECT_FALSE(ds.FindKey({Variant(" Smith")}));
  EXPECT_EQ(ds.RecNo(), 5);
  EXPECT_TRUE(ds.FindKey({Variant("Smithson-Longname")}));
  EXPECT_FALSE(ds.FindKey({Variant("Smithson-Longnamf")}));
  EXPECT_TRUE(ds.FindKey({Variant("")}));  // the empty name
  EXPECT_EQ(ds.RecNo(), 1);
}

TEST_F(KeySearchTest, KeyValuesConvertByTheFieldsTextConversion) {
  OpenCustomers("CustNo");
  EXPECT_TRUE(ds.FindKey({Variant("1004")}));
  EXPECT_EQ(ds.RecNo(), 4);
  EXPECT_TRUE(ds.FindKey({Variant(1007)}));
  EXPECT_EQ(MessageOf([&] { ds.FindKey({Variant("10x")}); }),
            "'10x' is not a valid integer value for field 'CustNo'");
  EXPECT_EQ(MessageOf([&] {
              ds.FindKey({Variant("1"), Variant("2")});
            }),
            "ClientDataSet1: List index out of bounds (1)");
  EXPECT_EQ(ds.RecNo(), 7);
}

// A key value is cut to its field's size as a write to the field is: State has a size of 2.
TEST_F(KeySearchTest, KeyValuesAreCutToTheFieldsSize) {
  OpenCustomers("State");
  EXPECT_TRUE(ds.FindKey({Variant("NYX")}));
  EXPECT_EQ(Current("State"), "NY");
  ds.FindNearest({Variant("TXZ")});
  EXPECT_EQ(Current("State"), "TX");
  ds.SetKey();
  ds.FieldByName("State").SetAsString("CAX");
  EXPECT_EQ(ds.FieldByName("State").AsString(), "CA");
  EXPECT_TRUE(ds.GotoKey());
  EXPECT_EQ(ds.RecNo(), 1);
  // Locate compares and writes nothing: no State is "CAX".
  EXPECT_FALSE(ds.Locate("State", Variant("CAX"), 0));
}

TEST_F(KeySearchTest, FewerValuesThanIndexFieldsSearchOnThoseFields) {
  OpenCustomers("State;Credit Limit");
  EXPECT_TRUE(ds.FindKey({Variant("NY")}));
  EXPECT_EQ(Current("CustNo"), "1001");
  EXPECT_TRUE(ds.FindKey({Variant("CA"), Variant("5000")}));
  EXPECT_EQ(Current("CustNo"), "1005");
  EXPECT_TRUE(ds.FindKey({Variant("CA"), Variant("")}));  // empty: the record without a limit
  EXPECT_EQ(Current("CustNo"), "1008");
  EXPECT_FALSE(ds.FindKey({Variant("CA"), Variant("1")}));
}

TEST_F(KeySearchTest, FindNearestGoesToTheFirstKeyNotBelow) {
  OpenCustomers("LastName");
  ds.FindNearest({Variant("Sm")});
  EXPECT_EQ(Current("CustNo"), "1005");
  ds.FindNearest({Variant("Smithers")});
  EXPECT_EQ(Current("CustNo"), "1008");
  ds.FindNearest({Variant("A")});
  EXPECT_EQ(ds.RecNo(), 2);
  ds.FindNearest({Variant("zzz")});  // past every key: the last record
  EXPECT_EQ(ds.RecNo(), 8);
}

TEST_F(KeySearchTest, WithoutAnIndexEachSearchFailsItsOwnWay) {
  OpenCustomers();
  ds.Next();
  EXPECT_EQ(MessageOf([&] { ds.FindKey({Variant("1")}); }),
            "ClientDataSet1: No index currently active");
  EXPECT_EQ(MessageOf([&] { ds.FindNearest({Variant("1")}); }),
            "ClientDataSet1: No index currently active");
  ds.SetKey();
  ds.FieldByName("CustNo").SetAsString("1005");  // accepted: there is no key to guard
  EXPECT_FALSE(ds.GotoKey());
  ds.SetKey();
  ds.FieldByName("CustNo").SetAsString("1005");
  EXPECT_EQ(MessageOf([&] { ds.GotoNearest(); }), "Data is not indexed.");
  EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(ds.RecNo(), 2);
}

TEST_F(KeySearchTest, GotoKeyAndGotoNearestSearchTheWrittenKey) {
  OpenCustomers("LastName");
  ds.SetKey();
  EXPECT_EQ(ds.State(), TDataSetState::dsSetKey);
  EXPECT_TRUE(ds.FieldByName("LastName").IsNull());
  ds.FieldByName("LastName").SetAsString("Jones");
  EXPECT_EQ(Current("LastName"), "Jones");  // reads see the key
  EXPECT_TRUE(ds.GotoKey());
  EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(Current("CustNo"), "1001");
  ds.SetKey();
  ds.FieldByName("LastName").SetAsString("Smithz");
  EXPECT_FALSE(ds.GotoKey());
  EXPECT_EQ(Current("CustNo"), "1001");
  ds.EditKey();
  EXPECT_EQ(Current("LastName"), "Smithz");
  ds.GotoNearest();
  EXPECT_EQ(Current("CustNo"), "1006");
}

TEST_F(KeySearchTest, KeyExclusiveMakesGotoNearestSkipTheKey) {
  OpenCustomers("LastName");
  EXPECT_EQ(MessageOf([&] { ds.SetKeyExclusive(true); }),
            "ClientDataSet1: Dataset not in edit or insert mode");
  ds.SetKey();
  ds.FieldByName("LastName").SetAsString("Smith");
  ds.SetKeyExclusive(true);
  EXPECT_TRUE(ds.KeyExclusive());
  ds.GotoNearest();
  EXPECT_EQ(Current("CustNo"), "1008");
  ds.SetKey();  // a fresh key has the flag off
  EXPECT_FALSE(ds.KeyExclusive());
  ds.FieldByName("LastName").SetAsString("Smith");
  ds.GotoNearest();
  EXPECT_EQ(Current("CustNo"), "1005");
}

TEST_F(KeySearchTest, ANonIndexFieldIsRefusedAndTheKeyStateStays) {
  OpenCustomers("LastName");
  ds.SetKey();
  EXPECT_EQ(MessageOf([&] { ds.FieldByName("State").SetAsString("CA"); }),
            "Field 'State' is not indexed and cannot be modified");
  EXPECT_EQ(ds.State(), TDataSetState::dsSetKey);
  ds.FieldByName("LastName").SetAsString("Adams");
  EXPECT_TRUE(ds.GotoKey());
  EXPECT_EQ(Current("CustNo"), "1002");
}

TEST_F(KeySearchTest, CancelRestoresTheKeyAndTheNextOperationKeepsIt) {
  OpenCustomers("LastName");
  ds.SetKey();
  ds.FieldByName("LastName").SetAsString("Brown");
  ds.Post();
  ds.EditKey();
  ds.FieldByName("LastName").SetAsString("Jones");
  ds.Cancel();
  EXPECT_TRUE(ds.GotoKey());
  EXPECT_EQ(Current("CustNo"), "1004");
  ds.SetKey();
  ds.FieldByName("LastName").SetAsString("Adams");
  ds.First();  // leaves set-key state, keeping the key
  EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
  EXPECT_TRUE(ds.GotoKey());
  EXPECT_EQ(Current("CustNo"), "1002");
}

TEST_F(KeySearchTest, AnEmptyKeyFindsTheFirstRecord) {
  OpenCustomers("LastName");
  ds.Last();
  EXPECT_TRUE(ds.FindKey({}));
  EXPECT_EQ(ds.RecNo(), 1);
  ds.Last();
  ds.SetKey();
  EXPECT_TRUE(ds.GotoKey());
  EXPECT_EQ(ds.RecNo(), 1);
}

TEST_F(KeySearchTest, SearchesStayInsideTheRange) {
  OpenCustomers("State;LastName");
  ds.SetRange({Variant("CA")}, {Variant("CA")});
  EXPECT_FALSE(ds.FindKey({Variant("NY")}));
  ds.FindNearest({Variant("NY")});
  EXPECT_EQ(Current("CustNo"), "1006");  // the last of the range
  ds.FindNearest({Variant("A")});
  EXPECT_EQ(ds.RecNo(), 1);
}

}  // namespace
