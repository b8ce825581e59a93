// The cursor and the events data sources are sent.
#include "DataSetTestTable.h"

namespace {

using E = TDataEvent;

class CursorTest : public DataSetTest {};

TEST_F(CursorTest, WalksTheViewWithEofAndBof) {
  OpenCustomers();
  EXPECT_TRUE(ds.Bof());
  EXPECT_FALSE(ds.Eof());
  std::vector<std::string> seen;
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
  EXPECT_EQ(ds.MoveBy(10), 4);
  EXPECT_TRUE(ds.Eof());
  EXPECT_EQ(ds.MoveBy(-20), -7);
  EXPECT_TRUE(ds.Bof());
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
  EXPECT_EQ(MessageOf([&] { ds.First(); }),
            "ClientDataSet1: Cannot perform this operation on a closed dataset");
}

TEST_F(CursorTest, CellsReadAnyRecordWithoutMovingTheCursor) {
  OpenCustomers();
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
  ds.FieldByName("LastName").SetAsString("Zed");
  ds.Next();  // posts first
  EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
  EXPECT_TRUE(ds.ChangesPending());
  EXPECT_EQ(ds.RecNo(), 4);
  ds.Prior();
  EXPECT_EQ(Current("LastName"), "Zed");

  ds.Close();
  EXPECT_TRUE(ds.Eof());
  EXPECT_EQ(MessageOf([&] { ds.Next(); }), closed);
}

}  // namespace
