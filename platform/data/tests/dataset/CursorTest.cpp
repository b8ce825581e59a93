// The cursor and the events data sources are sent.
#include <functional>

#include "DataSetTestTable.h"

namespace {

using E = TDataEvent;

class CursorTest : public DataSetTest {};

// One case of the walk test: `name` labels its failures, and `apply` makes the change in the
// middle of the walk.
struct WalkChange {
  const char* name;
  std::function<void(TClientDataSet&)> apply;
};

// A walk that reads as it goes keeps to whatever changed under it: after each change its steps
// visit the rest of the view as it now is, and its field compares see the records, the state and
// the table as they now are.
TEST_F(CursorTest, AWalkKeepsToChangesMadeDuringIt) {
  EventLog listener;
  const WalkChange changes[] = {
      {"a range", [](TClientDataSet& d) { d.SetRange({Variant("B")}, {Variant("Smithers")}); }},
      {"the filter on",
       [](TClientDataSet& d) {
         d.SetFilter("State = 'CA'");
         d.SetFiltered(true);
       }},
      {"the filter on and off",
       [](TClientDataSet& d) {
         d.SetFilter("State = 'CA'");
         d.SetFiltered(true);
         // The clean-up at the end of a case does not touch the filter, so switching it off here
         // also leaves it off for the cases that follow.
         d.SetFiltered(false);
       }},
      {"another index", [](TClientDataSet& d) { d.SetIndexFieldNames("Balance"); }},
      {"the record deleted", [](TClientDataSet& d) { d.Delete(); }},
      {"the record edited in place",
       [](TClientDataSet& d) {
         d.Edit();
         d.FieldByName("Balance").SetAsString("42");
         d.Post();
       }},
      {"the record moved in the index",
       [](TClientDataSet& d) {
         d.Edit();
         d.FieldByName("LastName").SetAsString("Smith");
         d.Post();
       }},
      {"a record appended",
       [](TClientDataSet& d) {
         d.Append();
         d.FieldByName("CustNo").SetAsString("1009");
         d.FieldByName("LastName").SetAsString("Smith");
         d.FieldByName("Balance").SetAsString("42");
         d.Post();
         // Back to record 1, so that the rest of the walk covers the whole view of nine, the new
         // record included wherever the index puts it.
         d.First();
       }},
      {"an edit left to the next step to post",
       [](TClientDataSet& d) {
         d.Edit();
         // Not posted here: the walk's next step has to do it. Balance is not in the index, so the
         // order worked out before that step still holds after it.
         d.FieldByName("Balance").SetAsString("42");
       }},
      {"a key being written",
       [](TClientDataSet& d) {
         d.SetKey();
         d.FieldByName("LastName").SetAsString("Jones");
       }},
      {"a data source listening", [&](TClientDataSet& d) { d.AddObserver(&listener); }},
      {"controls disabled", [](TClientDataSet& d) { d.DisableControls(); }},
  };
  // The edits above write two of these same values, so a compare that still saw the old cell would
  // disagree with AsVariant.
  const Variant smith("Smith"), balance(42.0), state("CA");
  for (const WalkChange& change : changes) {
    OpenCustomers("LastName");
    // The references are taken once and used on both sides of the change, as a caller's loop would
    // hold them.
    const TField& lastName = ds.FieldByName("LastName");
    const TField& amount = ds.FieldByName("Balance");
    const TField& where = ds.FieldByName("State");
    // Checks ValueEquals against the plain route of fetching the variant and comparing that; the
    // two must agree, whichever answer is right for the record.
    const auto compareHere = [&] {
      for (const auto& [field, sought] :
           {std::pair{&lastName, &smith}, std::pair{&amount, &balance}, std::pair{&where, &state}})
        EXPECT_EQ(field->ValueEquals(*sought), VarEquals(field->AsVariant(), *sought))
            << change.name << ": " << field->FieldName() << " at " << ds.RecNo();
    };
    ds.First();
    // Walks three records first, so that anything the steps or the fields keep between calls is in
    // place before the change.
    for (int step = 0; step < 3; ++step) {
      compareHere();
      ds.Next();
    }
    change.apply(ds);
    compareHere();
    const int from = ds.RecNo();
    std::vector<std::string> expected = Column("CustNo");
    // Drops the records before the cursor: from record 4, the first three go. Column reads by
    // record number and leaves the cursor where it is.
    expected.erase(expected.begin(), expected.begin() + (from - 1));
    std::vector<std::string> walked;
    const int custNo = ds.FieldByName("CustNo").Index();
    for (; !ds.Eof(); ds.Next()) {
      compareHere();
      walked.push_back(ds.CellText(ds.RecNo(), custNo));
    }
    EXPECT_EQ(walked, expected) << change.name;
    // Runs in each case, though just one adds the listener; removing an observer that was not
    // added does nothing.
    ds.RemoveObserver(&listener);
    if (ds.ControlsDisabled()) ds.EnableControls();
    ds.CancelRange();
    // Without this the next OpenCustomers would find the dataset active. Changes written here do
    // no harm, as that call saves a fresh table over the file.
    ds.Close();
  }
}

TEST_F(CursorTest, WalksTheViewWithEofAndBof) {
  OpenCustomers();
  EXPECT_TRUE(ds.Bof());
  EXPECT_FALSE(ds.Eof());
  std::vector<std::string> seen;
  // Reaching the last record does not set Eof, the step beyond it does; otherwise the loop would
  // miss record 8. Last, below, sets it at once.
  for (ds.First(); !ds.Eof(); ds.Next()) seen.push_back(Current("CustNo"));
  EXPECT_EQ(seen, Column("CustNo"));
  EXPECT_EQ(ds.RecNo(), 8);  // Next past the end stays on the last record
  ds.Last();
  EXPECT_TRUE(ds.Eof());
  ds.Prior();
  EXPECT_EQ(ds.RecNo(), 7);
  EXPECT_FALSE(ds.Eof());
  ds.First();
  ds.Prior();
  EXPECT_TRUE(ds.Bof());
  EXPECT_EQ(ds.RecNo(), 1);
}

TEST_F(CursorTest, MoveByAndSetRecNoStayInTheView) {
  OpenCustomers();
  EXPECT_EQ(ds.MoveBy(3), 3);
  EXPECT_EQ(ds.RecNo(), 4);
  // The result is the distance really moved: from 4 the end is 4 away, and from 8 the start is 7
  // back.
  EXPECT_EQ(ds.MoveBy(10), 4);
  EXPECT_TRUE(ds.Eof());
  EXPECT_EQ(ds.MoveBy(-20), -7);
  EXPECT_TRUE(ds.Bof());
  // Numbers outside the view go to its nearest end instead of being refused.
  ds.SetRecNo(99);
  EXPECT_EQ(ds.RecNo(), 8);
  ds.SetRecNo(0);
  EXPECT_EQ(ds.RecNo(), 1);
}

TEST_F(CursorTest, AnEmptyViewHasNoCurrentRecord) {
  OpenTable(MakeStore({{"N", TFieldType::ftInteger}}, {}));
  EXPECT_TRUE(ds.Eof());
  EXPECT_TRUE(ds.Bof());
  EXPECT_EQ(ds.RecNo(), -1);
  EXPECT_EQ(ds.RecordCount(), 0);
  EXPECT_TRUE(ds.Fields(0).AsVariant().IsNull());
  // Moving in an empty view is quietly ignored, while Delete, which needs a record, is refused.
  ds.Next();
  EXPECT_EQ(ds.MoveBy(1), 0);
  EXPECT_EQ(MessageOf([&] { ds.Delete(); }),
            "ClientDataSet1: Cannot perform this operation on an empty dataset");
}

TEST_F(CursorTest, ReadsWhileClosedGiveNothing) {
  EXPECT_EQ(ds.RecNo(), -1);
  EXPECT_EQ(ds.RecordCount(), 0);
  EXPECT_TRUE(ds.Eof());
  EXPECT_TRUE(ds.CellValue(1, 0).IsNull());
  // Reads on a closed dataset give empty answers, but moving the cursor raises an error.
  EXPECT_EQ(MessageOf([&] { ds.First(); }),
            "ClientDataSet1: Cannot perform this operation on a closed dataset");
}

TEST_F(CursorTest, CellsReadAnyRecordWithoutMovingTheCursor) {
  OpenCustomers();
  // Records count from 1 and fields from 0, so this is LastName in the second record. Below,
  // record 9 and field 7 lie just past the end and read as null.
  EXPECT_EQ(ds.CellText(2, 1), "Jones");
  EXPECT_EQ(ds.CellText(4, 1), "");
  EXPECT_EQ(ds.CellText(1, 3), "120.5");
  EXPECT_TRUE(ds.CellValue(9, 0).IsNull());
  EXPECT_TRUE(ds.CellValue(1, 7).IsNull());
  EXPECT_EQ(ds.RecNo(), 1);
}

TEST_F(CursorTest, ScrollsAreSentOnlyWhenTheCursorMoves) {
  OpenCustomers();
  EventLog log;
  ds.AddObserver(&log);
  ds.Next();
  ds.First();
  // Already on record 1, so this call sends nothing: three calls, two events.
  ds.First();
  EXPECT_EQ(log.events, (std::vector<E>{E::deDataSetScroll, E::deDataSetScroll}));
  ds.RemoveObserver(&log);
}

TEST_F(CursorTest, DisabledControlsHearNothingUntilTheLastEnable) {
  OpenCustomers();
  EventLog log;
  ds.AddObserver(&log);
  ds.DisableControls();
  ds.DisableControls();
  for (ds.First(); !ds.Eof(); ds.Next()) {
  }
  // The calls are counted: after two disables the first enable leaves one outstanding. The second
  // sends a single change event in place of the scrolls held back.
  ds.EnableControls();
  EXPECT_TRUE(ds.ControlsDisabled());
  EXPECT_TRUE(log.events.empty());
  ds.EnableControls();
  EXPECT_FALSE(ds.ControlsDisabled());
  EXPECT_EQ(log.events, (std::vector<E>{E::deDataSetChange}));
  ds.EnableControls();  // unbalanced: ignored
  EXPECT_EQ(log.events.size(), 1u);
  ds.RemoveObserver(&log);
}

// An observer that removes itself and another while an event is being sent.
class Leaver : public TDataSetObserver {
 public:
  Leaver(TClientDataSet& ds, TDataSetObserver* other) : ds_(ds), other_(other) {}
  void DataEvent(TDataEvent) override {
    ++calls;
    // Changes the dataset's list of observers while the dataset is going through it.
    ds_.RemoveObserver(this);
    ds_.RemoveObserver(other_);
  }
  int calls = 0;

 private:
  TClientDataSet& ds_;
  TDataSetObserver* other_;
};

TEST_F(CursorTest, ObserversMayLeaveWhileBeingTold) {
  OpenCustomers();
  EventLog later;
  Leaver leaver(ds, &later);
  ds.AddObserver(&leaver);
  ds.AddObserver(&later);
  // The leaver takes both observers off during this event, so the one added after it must not hear
  // even this one. The second step finds nobody to tell, and the calls stay at 1.
  ds.Next();
  ds.Next();
  EXPECT_EQ(leaver.calls, 1);
  EXPECT_TRUE(later.events.empty());
}

// Next steps inline only on a browsed, unfiltered view with no one to tell: everywhere else it
// must still do all that Next does.
TEST_F(CursorTest, NextBeyondThePlainWalk) {
  const std::string closed = "ClientDataSet1: Cannot perform this operation on a closed dataset";
  EXPECT_EQ(MessageOf([&] { OpenCustomers("Nope"); }), "ClientDataSet1: Field 'Nope' not found");
  EXPECT_FALSE(ds.Active());
  EXPECT_TRUE(ds.Eof());  // nothing of the refused open stays behind
  EXPECT_EQ(MessageOf([&] { ds.Next(); }), closed);

  ds.SetIndexFieldNames("");
  OpenCustomers();
  EventLog log;
  ds.AddObserver(&log);
  ds.Next();
  ds.Next();  // controls enabled: every step is told
  EXPECT_EQ(log.events, (std::vector<E>{E::deDataSetScroll, E::deDataSetScroll}));
  ds.RemoveObserver(&log);

  ds.Edit();
  // The cursor is on record 3 after two steps. With no index the new name does not move the
  // record, so Next lands on 4 and Prior comes back to it.
  ds.FieldByName("LastName").SetAsString("Zed");
  ds.Next();  // posts first
  EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
  EXPECT_TRUE(ds.ChangesPending());
  EXPECT_EQ(ds.RecNo(), 4);
  ds.Prior();
  EXPECT_EQ(Current("LastName"), "Zed");

  ds.Close();
  EXPECT_TRUE(ds.Eof());
  // The dataset was walked just before it closed, so whatever a quick step relies on must be gone
  // by now, or Next would move instead of refusing.
  EXPECT_EQ(MessageOf([&] { ds.Next(); }), closed);
}

}  // namespace
