// Editing: edit, insert, append, post, cancel and delete, with the index, range and filter kept
// in step.
#include <algorithm>
#include <random>

#include "DataSetTestTable.h"

namespace {

using E = TDataEvent;

// Takes the fixture's dataset through whole edit cycles and checks what each leaves behind: state,
// pending-change flag, row count, cursor and row order. A test opens the customers or a table
// built in place, enters an editing state with Edit, Insert or Append, writes fields as text, and
// ends with Post, Cancel or a call that does either implicitly. Under an index or range, a post
// also has to move the record to its new place or out of the view, so those tests read whole
// columns or the cursor back.
class EditingTest : public DataSetTest {};

TEST_F(EditingTest, PostWritesTheRecordAndCancelDropsIt) {
  OpenCustomers();
  ds.Edit();
  EXPECT_EQ(ds.State(), TDataSetState::dsEdit);
  ds.FieldByName("LastName").SetAsString("Changed");
  EXPECT_TRUE(ds.Modified());
  EXPECT_EQ(ds.CellText(1, 1), "Changed");  // the grid sees the edit buffer
  ds.Cancel();
  EXPECT_EQ(Current("LastName"), "Smith");
  EXPECT_FALSE(ds.ChangesPending());
  ds.Edit();
  ds.FieldByName("LastName").SetAsString("Changed");
  ds.Post();
  EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(Current("LastName"), "Changed");
  EXPECT_TRUE(ds.ChangesPending());
}

TEST_F(EditingTest, PostingAnUnchangedRecordIsNoChange) {
  OpenCustomers();
  ds.Edit();
  // The stored name is already Smith, so a write takes place but the posted record equals the
  // stored one and nothing is pending.
  ds.FieldByName("LastName").SetAsString("Smith");
  ds.Post();
  EXPECT_FALSE(ds.ChangesPending());
}

TEST_F(EditingTest, CheckBrowseModePostsWhatWasWrittenAndCancelsTheRest) {
  OpenCustomers();
  ds.Edit();
  ds.CheckBrowseMode();
  EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
  EXPECT_FALSE(ds.ChangesPending());
  ds.Edit();
  ds.FieldByName("CustNo").SetAsString("1");
  ds.Next();  // moving posts first
  EXPECT_EQ(ds.CellText(1, 0), "1");
  EXPECT_EQ(ds.RecNo(), 2);
}

TEST_F(EditingTest, InsertShowsTheNewRecordInPlaceUntilPosted) {
  OpenCustomers();
  ds.SetRecNo(3);
  // The pending record takes row 3 and pushes 1008 down to row 4. CellText counts rows from 1 and
  // columns from 0.
  ds.Insert();
  EXPECT_EQ(ds.State(), TDataSetState::dsInsert);
  EXPECT_EQ(ds.RecNo(), 3);
  EXPECT_EQ(ds.RecordCount(), 9);
  ds.FieldByName("CustNo").SetAsString("2000");
  EXPECT_EQ(ds.CellText(3, 0), "2000");
  EXPECT_EQ(ds.CellText(4, 0), "1008");
  ds.Cancel();
  EXPECT_EQ(ds.RecordCount(), 8);
  EXPECT_EQ(ds.RecNo(), 3);
  ds.Insert();
  ds.FieldByName("CustNo").SetAsString("2000");
  ds.Post();
  // Without an index a new record joins the physical order at its end.
  EXPECT_EQ(ds.RecordCount(), 9);
  EXPECT_EQ(ds.RecNo(), 9);
  EXPECT_EQ(Current("CustNo"), "2000");
  EXPECT_TRUE(ds.FieldByName("LastName").IsNull());
}

TEST_F(EditingTest, EditOnAnEmptyViewInserts) {
  OpenTable(MakeStore({{"N", TFieldType::ftInteger}}, {}));
  ds.Edit();
  EXPECT_EQ(ds.State(), TDataSetState::dsInsert);
  ds.Fields(0).SetAsString("5");
  ds.Post();
  EXPECT_EQ(ds.RecordCount(), 1);
  EXPECT_EQ(ds.Fields(0).AsString(), "5");
}

TEST_F(EditingTest, PostKeepsTheIndexOrderedAndTheCursorOnTheRecord) {
  OpenCustomers("LastName;CustNo");
  ASSERT_TRUE(ds.Locate("CustNo", Variant("1001"), 0));  // Jones
  ds.Edit();
  ds.FieldByName("LastName").SetAsString("Zed");
  ds.Post();
  EXPECT_EQ(Current("CustNo"), "1001");
  EXPECT_EQ(ds.RecNo(), 8);
  ds.Append();
  ds.FieldByName("LastName").SetAsString("Smith");
  // This falls between the Smiths 1005 and 1007, at zero-based place 4 and so at RecNo 5.
  ds.FieldByName("CustNo").SetAsString("1006");
  ds.Post();
  EXPECT_EQ(Column("LastName"),
            (std::vector<std::string>{"", "Adams", "Brown", "Smith", "Smith", "Smith", "Smithers",
                                      "Smithson-Longname", "Zed"}));
  EXPECT_EQ(Column("CustNo")[5], "1007");
  EXPECT_EQ(Column("CustNo")[4], "1006");  // ties by the next index field
  EXPECT_EQ(ds.RecNo(), 5);
}

TEST_F(EditingTest, EqualKeysStayInPhysicalOrderAfterAnInsert) {
  OpenCustomers("State");
  ds.Append();
  ds.FieldByName("State").SetAsString("CA");
  // As the lowest CustNo, 1 would come first among the CA records if CustNo broke the tie.
  ds.FieldByName("CustNo").SetAsString("1");
  ds.Post();
  // The new record is physically last, so it is last among the CA records.
  EXPECT_EQ(Column("CustNo"), (std::vector<std::string>{"1005", "1008", "1002", "1006", "1", "1001",
                                                        "1007", "1003", "1004"}));
}

TEST_F(EditingTest, DeleteRemovesTheRecordAndTheNextOneBecomesCurrent) {
  OpenCustomers("CustNo");
  ds.SetRecNo(2);
  ds.Delete();
  EXPECT_EQ(ds.RecordCount(), 7);
  EXPECT_EQ(Current("CustNo"), "1003");
  ds.Last();
  // The last row, 1008, has no successor, so the cursor falls back to the new last row, 1007.
  ds.Delete();
  EXPECT_EQ(Current("CustNo"), "1007");
  ds.SetIndexFieldNames("");
  EXPECT_EQ(Column("CustNo"),
            (std::vector<std::string>{"1005", "1001", "1003", "1007", "1004", "1006"}));
}

TEST_F(EditingTest, DeleteWhileInsertingOnlyCancels) {
  OpenCustomers();
  ds.Insert();
  ds.Delete();
  EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(ds.RecordCount(), 8);
  EXPECT_FALSE(ds.ChangesPending());
}

TEST_F(EditingTest, ARecordThatLeavesTheRangeLeavesTheView) {
  OpenCustomers("State");
  ds.SetRange({Variant("CA")}, {Variant("CA")});
  ASSERT_EQ(ds.RecordCount(), 4);
  ds.Edit();
  // NY is outside the range, so posting 1005 takes it out of the view and the next CA record,
  // 1008, becomes current.
  ds.FieldByName("State").SetAsString("NY");
  ds.Post();
  EXPECT_EQ(ds.RecordCount(), 3);
  EXPECT_EQ(Current("CustNo"), "1008");
  ds.Append();
  ds.FieldByName("State").SetAsString("CA");
  ds.FieldByName("CustNo").SetAsString("1");
  ds.Post();
  EXPECT_EQ(ds.RecordCount(), 4);
  EXPECT_EQ(Current("CustNo"), "1");
  // Leaving the range deleted nothing: the 8 original records and the appended one make 9.
  ds.CancelRange();
  EXPECT_EQ(ds.RecordCount(), 9);
}

TEST_F(EditingTest, FieldWritesAndPostsTellDataSources) {
  OpenCustomers();
  EventLog log;
  ds.AddObserver(&log);
  ds.Edit();
  ds.FieldByName("CustNo").SetAsString("1");
  ds.Post();
  EXPECT_EQ(log.events, (std::vector<E>{E::deUpdateState, E::deRecordChange, E::deUpdateState,
                                        E::deDataSetChange}));
  // The log is local to this test and the dataset belongs to the fixture, which outlives it, so
  // the log must be detached before it goes out of scope.
  ds.RemoveObserver(&log);
}

// Random edits against a model: the index stays sorted by key, ties by physical row, without
// re-sorting.
TEST_F(EditingTest, RandomEditsKeepTheIndexOrdered) {
  // Names are blank or one of five and K runs from 0 to 10, so 300 rows share at most 66 keys and
  // ties are plentiful.
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < 300; ++i)
    rows.push_back({std::to_string(i), i % 7 == 0 ? "" : std::string(1, char('a' + i % 5)) + "x",
                    std::to_string((i * 37) % 11)});
  OpenTable(MakeStore({{"Id", TFieldType::ftInteger},
                       {"Name", TFieldType::ftString, 4},
                       {"K", TFieldType::ftInteger}},
                      rows),
            "Name;K");
  // The fixed seed repeats the same steps on every run, so a failure can be reproduced.
  std::mt19937 random(7);
  for (int step = 0; step < 400; ++step) {
    ds.SetRecNo(static_cast<int>(random() % static_cast<unsigned>(ds.RecordCount())) + 1);
    switch (random() % 3) {
      case 0:
        ds.Edit();
        ds.FieldByName("K").SetAsString(std::to_string(random() % 11));
        if (random() % 2)
          ds.FieldByName("Name").SetAsString(std::string(1, char('a' + random() % 5)));
        ds.Post();
        break;
      case 1:
        ds.Append();
        // Ids from 1000 up cannot meet the initial 0 to 299, so an Id identifies one record when
        // the tie order is compared at the end.
        ds.FieldByName("Id").SetAsString(std::to_string(1000 + step));
        ds.FieldByName("Name").SetAsString(random() % 4 ? "c" : "");
        ds.FieldByName("K").SetAsString(std::to_string(random() % 11));
        ds.Post();
        break;
      default:
        ds.Delete();
        break;
    }
  }
  const std::vector<std::string> names = Column("Name"), ks = Column("K");
  for (std::size_t i = 1; i < names.size(); ++i) {
    // K is compared as a number, because as text 10 would sort before 2.
    const auto a = std::make_pair(names[i - 1], std::stoi(ks[i - 1]));
    const auto b = std::make_pair(names[i], std::stoi(ks[i]));
    ASSERT_LE(a, b) << "at " << i;
  }
  // Ties too are where a fresh build puts them.
  const std::vector<std::string> ids = Column("Id");
  // Clearing the index first makes the next call build it anew instead of keeping the order that
  // the edits maintained.
  ds.SetIndexFieldNames("");
  ds.SetIndexFieldNames("Name;K");
  EXPECT_EQ(Column("Id"), ids);
}

}  // namespace
