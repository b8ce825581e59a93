// Tarnwick's criteria grid with Locate, Lookup and Clear Grid, driven as the user drives them.
// Record numbers refer to the table described in Fixture.h.
#include <QPushButton>
#include <QtTest>

#include "ClientDataSet.h"
#include "Fixture.h"
#include "RecordingDialogs.h"
#include "StatusBar.h"
#include "Stopwatch.h"
#include "StringGrid.h"
#include "Suites.h"
#include "main.h"

// Each test opens its own window, so no grid text or record position carries over from another.
// The searches are table-driven: one data row fills the grid, names the button to click and gives
// the expected panel text, error and record.
class TarnwickCriteriaTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this after each test function and each data row, failed ones included, so a
  // clock source set in one cannot reach the next.
  void cleanup() {
    SetTickSource({});
    SetFineClockSource({});
  }

  void criteriaGridHasDesignedShape();
  void criteriaGridReading();
  void criteriaSearches_data();
  void criteriaSearches();
  void clearGrid();
};

// --- Criteria grid, Locate and Lookup ----------------------------------------------------------

void TarnwickCriteriaTest::criteriaGridHasDesignedShape() {
  TarnwickWindow window;
  TForm1& form = *window.form;
  // The grid sits at the bottom of its pane at its designed height, as wide as the pane.
  QCOMPARE(form.StringGrid1->height(), 100);
  // The layout may place the grid only once events are processed, so this comparison is retried
  // while the event loop runs.
  QTRY_COMPARE(form.StringGrid1->geometry().bottom(), form.Panel4->contentsRect().bottom());
  QCOMPARE(form.StringGrid1->ColCount(), 3);
  QCOMPARE(form.StringGrid1->RowCount(), 10);
  QCOMPARE(form.StringGrid1->FixedRows(), 1);
  QCOMPARE(form.StringGrid1->FixedCols(), 0);
}

void TarnwickCriteriaTest::criteriaGridReading() {
  TarnwickWindow window;
  TForm1& form = *window.form;
  std::string keyFields;
  QCOMPARE(form.GetKeyFields(keyFields), 0);
  QCOMPARE(keyFields, std::string());
  // A count of 0 gives an array without elements, not a null.
  QCOMPARE(form.GetKeyValues(0).ArrayCount(), 0);
  QCOMPARE(form.GetResultFields(), std::string());

  // Each string fills one row from row 1 on, its parts going to columns 0, 1 and 2. Row 3 has
  // neither a key name nor a result name, so both lists end after row 2, and LastName and Balance
  // in row 4 are not read.
  FillGrid(form, {"State|TX|CustNo", "City||City", "|Austin|", "LastName|Brown|Balance"});
  QCOMPARE(form.GetKeyFields(keyFields), 2);
  QCOMPARE(keyFields, std::string("State;City"));
  QCOMPARE(form.GetResultFields(), std::string("CustNo;City"));
  const Variant values = form.GetKeyValues(3);  // column 1 is read by count, blanks included
  QCOMPARE(values.ArrayCount(), 3);
  QCOMPARE(values[0].AsStringRef(), std::string("TX"));
  QCOMPARE(values[1].Type(), VarType::String);  // an empty string, not a null
  QCOMPARE(values[1].AsStringRef(), std::string());
  QCOMPARE(values[2].AsStringRef(), std::string("Austin"));
}

// A row expects either an outcome or an error: an exception leaves the handler before it writes
// the panel, which then stays empty. Record 4 at the end means that the cursor did not move.
void TarnwickCriteriaTest::criteriaSearches_data() {
  QTest::addColumn<QStringList>("grid");
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("outcome");  // panel 3
  QTest::addColumn<QString>("error");
  QTest::addColumn<int>("recNo");  // the cursor starts on record 4

  QTest::newRow("Locate by one field") << QStringList("LastName|Brown|") << "LocateBtn"
                                       << "Match located at record 5"
                                       << "" << 5;
  // Record 3 lies above the starting record, so Locate does not just search onward from the
  // cursor.
  QTest::newRow("Locate by two fields") << QStringList({"State|TX|", "City|Austin|"}) << "LocateBtn"
                                        << "Match located at record 3"
                                        << "" << 3;
  QTest::newRow("Locate is case-sensitive") << QStringList("State|tx|") << "LocateBtn"
                                            << "No match located"
                                            << "" << 4;
  // An empty string is a valid value for a text field, so the search runs and misses. A numeric
  // field cannot take it, and the next row expects an error instead.
  QTest::newRow("Locate blank value of a text field")
      << QStringList({"LastName|Smith|", "City||"}) << "LocateBtn"
      << "No match located"
      << "" << 4;
  QTest::newRow("Locate blank value of a numeric field")
      << QStringList({"LastName|Smith|", "CustNo||"}) << "LocateBtn"
      << ""
      << "Invalid value for field 'CustNo'" << 4;
  // One name means that one value is read, so TX in row 2 plays no part.
  QTest::newRow("more values than names") << QStringList({"LastName|Brown|", "|TX|"}) << "LocateBtn"
                                          << "Match located at record 5"
                                          << "" << 5;
  // Row 2 has no name, so State alone is searched and record 2 matches; with City = Austin added,
  // the match was record 3.
  QTest::newRow("a blank name hides the rows below")
      << QStringList({"State|TX|", "|CO|", "City|Austin|", "LastName|Brown|"}) << "LocateBtn"
      << "Match located at record 2"
      << "" << 2;
  QTest::newRow("Locate on an unknown field") << QStringList("Nope|x|") << "LocateBtn"
                                              << ""
                                              << "ClientDataSet1: Field 'Nope' not found." << 4;

  // A single result field comes back as a plain value, so the panel shows it without the "Lookup
  // result: " prefix.
  QTest::newRow("Lookup of one field shows the bare value")
      << QStringList("LastName|Jones|CustNo") << "LookupBtn"
      << "10"
      << "" << 4;
  QTest::newRow("Lookup of a float") << QStringList("LastName|Smith|Balance") << "LookupBtn"
                                     << "10.5"
                                     << "" << 4;
  // The blank City contributes an empty text, which leaves the separator at the end.
  QTest::newRow("Lookup of two fields, one blank")
      << QStringList({"LastName|Jones|CustNo", "||City"}) << "LookupBtn"
      << "Lookup result: 10;"
      << "" << 4;
  // One key name and three result names: column 2 is read to its own first blank, whatever the
  // length of column 0.
  QTest::newRow("more result names than key names")
      << QStringList({"LastName|Adams|CustNo", "||State", "||City"}) << "LookupBtn"
      << "Lookup result: 20;CO;Denver"
      << "" << 4;
  QTest::newRow("Lookup blank value of a numeric field")
      << QStringList({"LastName|Smith|City", "CustNo||"}) << "LookupBtn"
      << ""
      << "Invalid value for field 'CustNo'" << 4;
  // Jones exists, as the CustNo lookup above shows, but the blank City comes back as a null, which
  // the handler reports like a miss.
  QTest::newRow("Lookup of one blank field") << QStringList("LastName|Jones|City") << "LookupBtn"
                                             << "Lookup record not found"
                                             << "" << 4;
  QTest::newRow("Lookup without a match") << QStringList("LastName|Nobody|CustNo") << "LookupBtn"
                                          << "Lookup record not found"
                                          << "" << 4;
  QTest::newRow("Lookup on an unknown key field") << QStringList("Nope|x|CustNo") << "LookupBtn"
                                                  << ""
                                                  << "ClientDataSet1: Field 'Nope' not found." << 4;
  QTest::newRow("unknown result field, a match")
      << QStringList("LastName|Jones|Nope") << "LookupBtn"
      << ""
      << "ClientDataSet1: Field 'Nope' not found." << 4;
  // Differs from the row above only in finding no record: the unknown result field raises its
  // error only when a record matches.
  QTest::newRow("unknown result field, no match")
      << QStringList("LastName|Nobody|Nope") << "LookupBtn"
      << "Lookup record not found"
      << "" << 4;
}

void TarnwickCriteriaTest::criteriaSearches() {
  QFETCH(QStringList, grid);
  QFETCH(QString, button);
  QFETCH(QString, outcome);
  QFETCH(QString, error);
  QFETCH(int, recNo);
  TarnwickWindow window;
  TForm1& form = *window.form;
  // None of the successful Locate rows ends on record 4, so a cursor that moved can be told from
  // one that stayed.
  form.ClientDataSet1.SetRecNo(4);
  FillGrid(form, grid);
  // A click runs the handler through its connection, so an exception takes the same way to the
  // error dialog as it does for a user.
  ButtonNamed(form, button)->click();
  // The whole list is compared, so a search expected to succeed fails the test if it reports an
  // error.
  QCOMPARE(window.dialogs->Errors(), error.isEmpty() ? QStringList() : QStringList(error));
  QCOMPARE(form.StatusBar1->PanelText(3), outcome);
  QCOMPARE(form.ClientDataSet1.RecNo(), recNo);
}

void TarnwickCriteriaTest::clearGrid() {
  TarnwickWindow window;
  TForm1& form = *window.form;
  QStringList full;
  // Rows 1 to 9 are all the rows below the header. arg() replaces each %1, so row 7 becomes
  // "a7|b7|c7".
  for (int row = 1; row <= 9; ++row) full << QString("a%1|b%1|c%1").arg(row);
  FillGrid(form, full);
  // Placed away from column 0, row 1, so that the last two checks prove that clearing moved the
  // cursor.
  form.StringGrid1->SetCurrentCell(2, 7);
  form.ClearGridBtn->click();
  for (int row = 1; row <= 9; ++row)
    for (int col = 0; col < 3; ++col) QCOMPARE(form.StringGrid1->Cell(col, row), QString());
  // The headers must survive, since clearing starts below row 0.
  QCOMPARE(GridHeaders(form),
           QStringList({"Search in Field", "Search For (in Field)", "Return Field (Lookup only)"}));
  QCOMPARE(form.StringGrid1->Col(), 0);
  QCOMPARE(form.StringGrid1->Row(), 1);
}

int RunCriteriaTests(int argc, char** argv) {
  TarnwickCriteriaTest suite;
  // The result is 0 when no test failed.
  return QTest::qExec(&suite, argc, argv);
}

#include "CriteriaTest.moc"
