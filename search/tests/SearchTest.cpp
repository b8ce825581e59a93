// Tarnwick's index choice and its five single-value searches, driven as the user drives them:
// the index picked in the combo box, a value typed, a search button clicked; notices and errors
// answered by the recorder. Record numbers refer to the table described in Fixture.h.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "ClientDataSet.h"
#include "Fixture.h"
#include "RecordingDialogs.h"
#include "StatusBar.h"
#include "Stopwatch.h"
#include "Suites.h"
#include "main.h"

// Clicks the search buttons of a real window and checks what a search leaves behind: the outcome
// in panel 3, the recorded errors and the cursor's record number. The _data slots supply rows, and
// QtTest calls their namesake once per row with a new window per call, so no data set or panel
// text carries over. The tick and fine clock sources outlive a window, so cleanup removes them.
// Later tests cover an index kept while the table is closed, recovery after a failed scan, tick
// wrap-around, and panels that a failed search must not touch.
class TarnwickSearchTest : public QObject {
  Q_OBJECT

 private slots:
  // QtTest runs this after each test function and each data row, even when a check failed. The
  // sources are set through free functions and not on a window, so a leftover one would feed fixed
  // ticks to the next test.
  void cleanup() {
    SetTickSource({});
    SetFineClockSource({});
  }

  void singleValueSearches_data();
  void singleValueSearches();
  void indexKeptOverCloseAndOpen();
  void indexPickedWhileClosed();
  void scanFailureReenablesGrid();
  void wrapAroundDuration();
  void failureLeavesPanels_data();
  void failureLeavesPanels();
};

// --- Single-value searches ---------------------------------------------------------------------

void TarnwickSearchTest::singleValueSearches_data() {
  QTest::addColumn<QString>("index");  // the field picked in the combo box; "" for none
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("outcome");  // panel 3
  QTest::addColumn<QString>("error");
  QTest::addColumn<int>("recNo");  // where the cursor stands afterwards

  // Find Key and Find Nearest share this message. Without an index Goto Key reports a plain miss
  // and Goto Nearest raises an error of its own, as the rows below show.
  const QString noIndex = "ClientDataSet1: No index currently active.";
  QTest::newRow("no index: Find Key fails") << ""
                                            << "Jones"
                                            << "FindKeyBtn"
                                            << "" << noIndex << 1;
  QTest::newRow("no index: Find Nearest fails") << ""
                                                << "Jones"
                                                << "FindNearestBtn"
                                                << "" << noIndex << 1;
  QTest::newRow("no index: Goto Key finds nothing") << ""
                                                    << "Jones"
                                                    << "GotoKeyBtn"
                                                    << "Jones not found"
                                                    << "" << 1;
  QTest::newRow("no index: Goto Nearest fails") << ""
                                                << "Jones"
                                                << "GotoNearestBtn"
                                                << ""
                                                << "Data is not indexed." << 1;
  // With no index picked the combo box still shows its first entry, LastName, so the scan compares
  // that field in stored order and meets Jones at record 2. In LastName order Jones is record 3.
  QTest::newRow("no index: scan compares the first field") << ""
                                                           << "Jones"
                                                           << "ScanBtn"
                                                           << "Jones found at record 2"
                                                           << "" << 2;

  QTest::newRow("scan: first of duplicates in view order") << "LastName"
                                                           << "Smith"
                                                           << "ScanBtn"
                                                           << "Smith found at record 4"
                                                           << "" << 4;
  // A failed scan leaves the cursor on the last record it visited, here 5, whereas a failed Find
  // Key or Goto Key leaves it on record 1.
  QTest::newRow("scan: not found ends on the last record") << "LastName"
                                                           << "Smyth"
                                                           << "ScanBtn"
                                                           << "Smyth not found"
                                                           << "" << 5;
  // The table has a blank City, but empty text does not match it. The outcome is the typed text
  // plus " not found", hence the leading space.
  QTest::newRow("scan: empty text matches no blank") << "City"
                                                     << ""
                                                     << "ScanBtn"
                                                     << " not found"
                                                     << "" << 5;
  QTest::newRow("scan: text against integers") << "CustNo"
                                               << "20"
                                               << "ScanBtn"
                                               << "20 found at record 3"
                                               << "" << 3;
  QTest::newRow("scan: text that is no number")
      << "CustNo"
      << "abc"
      << "ScanBtn"
      << ""
      << "Could not convert variant of type (String) into type (Double)" << 1;  // ')' gets no '.'

  QTest::newRow("Find Key") << "LastName"
                            << "Jones"
                            << "FindKeyBtn"
                            << "Jones found at record 3"
                            << "" << 3;
  QTest::newRow("Find Key keeps a leading space") << "LastName"
                                                  << " Jones"
                                                  << "FindKeyBtn"
                                                  << " Jones not found"
                                                  << "" << 1;
  QTest::newRow("Find Key on integers") << "CustNo"
                                        << "30"
                                        << "FindKeyBtn"
                                        << "30 found at record 4"
                                        << "" << 4;
  QTest::newRow("Find Key: text that is no integer")
      << "CustNo"
      << "abc"
      << "FindKeyBtn"
      << ""
      << "'abc' is not a valid integer value for field 'CustNo'" << 1;
  // The key is looked up as "Jones", without the space and the tab, but the outcome quotes the
  // text as typed. Find Key above takes " Jones" literally and finds nothing.
  QTest::newRow("Goto Key trims, reports as typed") << "LastName"
                                                    << " Jones\t"
                                                    << "GotoKeyBtn"
                                                    << " Jones\t found at record 3"
                                                    << "" << 3;
  QTest::newRow("Goto Key not found") << "LastName"
                                      << "Jonas"
                                      << "GotoKeyBtn"
                                      << "Jonas not found"
                                      << "" << 1;

  // LastName order is Adams, Brown, Jones, Smith, Smith. Bz falls after Brown (2), so the first
  // key not below it is Jones (3).
  QTest::newRow("Find Nearest between keys") << "LastName"
                                             << "Bz"
                                             << "FindNearestBtn"
                                             << "The nearest match to Bz found at record 3"
                                             << "" << 3;
  QTest::newRow("Find Nearest past every key") << "LastName"
                                               << "Zz"
                                               << "FindNearestBtn"
                                               << "The nearest match to Zz found at record 5"
                                               << "" << 5;
  QTest::newRow("Goto Nearest past every key") << "LastName"
                                               << "Zz"
                                               << "GotoNearestBtn"
                                               << "The nearest match to Zz found at record 5"
                                               << "" << 5;
  // Untrimmed, " Jones" sorts before every name.
  QTest::newRow("Goto Nearest does not trim") << "LastName"
                                              << " Jones"
                                              << "GotoNearestBtn"
                                              << "The nearest match to  Jones found at record 1"
                                              << "" << 1;
}

// Runs one row in its own window and compares errors, outcome, cursor and index in turn. A row
// with an error expects an empty panel 3, because a new window has no earlier search to report.
void TarnwickSearchTest::singleValueSearches() {
  QFETCH(QString, index);
  QFETCH(QString, text);
  QFETCH(QString, button);
  QFETCH(QString, outcome);
  QFETCH(QString, error);
  QFETCH(int, recNo);
  TarnwickWindow window;
  TForm1& form = *window.form;
  if (!index.isEmpty()) PickIndex(form, index);
  form.ClientDataSet1.First();
  form.ScanForEdit->setText(text);
  ButtonNamed(form, button)->click();
  QCOMPARE(window.dialogs->Errors(), error.isEmpty() ? QStringList() : QStringList(error));
  QCOMPARE(form.StatusBar1->PanelText(3), outcome);
  QCOMPARE(form.ClientDataSet1.RecNo(), recNo);
  QCOMPARE(form.ClientDataSet1.IndexFieldNames(), index.toStdString());  // searches never reorder
}

// After a reopen the combo box is back on LastName while the data set still sorts by CustNo. The
// steps pin down which of the two a search uses: Find Key the active index, the scan the field
// shown, and the Goto pair both, which then conflict.
void TarnwickSearchTest::indexKeptOverCloseAndOpen() {
  TarnwickWindow window;
  TForm1& form = *window.form;
  PickIndex(form, "CustNo");
  form.Close1->trigger();
  form.Open1->trigger();
  QCOMPARE(form.IndexOnComboBox->currentText(), QString("LastName"));
  QCOMPARE(form.ClientDataSet1.IndexFieldNames(), std::string("CustNo"));

  form.ScanForEdit->setText("20");
  form.FindKeyBtn->click();  // searches the active index, not the field shown
  QCOMPARE(form.StatusBar1->PanelText(3), QString("20 found at record 3"));

  form.ScanForEdit->setText("Smith");
  form.ScanBtn->click();  // compares the field shown, in CustNo order
  QCOMPARE(form.StatusBar1->PanelText(3), QString("Smith found at record 1"));
  QVERIFY(window.dialogs->shown.empty());

  // The outcome about Smith is left from the scan above, so it also shows that the failed Goto
  // searches write none. The second button is clicked with key editing still open from the first.
  for (QPushButton* button : {form.GotoKeyBtn, form.GotoNearestBtn}) {
    window.dialogs->Clear();
    button->click();
    QCOMPARE(window.dialogs->Errors(),
             QStringList("Field 'LastName' is not indexed and cannot be modified."));
    QCOMPARE(form.ClientDataSet1.State(), TDataSetState::dsSetKey);
    QCOMPARE(form.StatusBar1->PanelText(3), QString("Smith found at record 1"));
  }
  // The next search leaves key editing and runs as usual.
  window.dialogs->Clear();
  form.ScanForEdit->setText("40");
  form.FindKeyBtn->click();
  QVERIFY(window.dialogs->shown.empty());
  QCOMPARE(form.ClientDataSet1.State(), TDataSetState::dsBrowse);
  QCOMPARE(form.StatusBar1->PanelText(3), QString("40 found at record 5"));
}

// The choice is kept while the table is closed and takes effect on Open, although the refilled
// combo box shows entry 0 again. Boston at record 4 is its place in City order.
void TarnwickSearchTest::indexPickedWhileClosed() {
  TarnwickWindow window;
  TForm1& form = *window.form;
  form.Close1->trigger();
  PickIndex(form, "City");
  QVERIFY(window.dialogs->shown.empty());
  form.Open1->trigger();
  QCOMPARE(form.IndexOnComboBox->currentIndex(), 0);
  QCOMPARE(form.ClientDataSet1.IndexFieldNames(), std::string("City"));
  form.ScanForEdit->setText("Boston");
  form.FindKeyBtn->click();
  QCOMPARE(form.StatusBar1->PanelText(3), QString("Boston found at record 4"));
}

// A conversion error breaks off the scan. Controls left disabled would keep the grid from
// following the data set, so the test checks for that after the failure and again after a normal
// scan.
void TarnwickSearchTest::scanFailureReenablesGrid() {
  TarnwickWindow window;
  TForm1& form = *window.form;
  PickIndex(form, "CustNo");
  form.ScanForEdit->setText("abc");
  form.ScanBtn->click();
  QCOMPARE(window.dialogs->Errors().size(), 1);
  QVERIFY(!form.ClientDataSet1.ControlsDisabled());
  form.ScanForEdit->setText("40");
  form.ScanBtn->click();
  QCOMPARE(form.StatusBar1->PanelText(3), QString("40 found at record 5"));
  QVERIFY(!form.ClientDataSet1.ControlsDisabled());
}

void TarnwickSearchTest::wrapAroundDuration() {
  TarnwickWindow window;
  TForm1& form = *window.form;
  // The tick count is an unsigned 32-bit value. From 4294967290 it takes 6 ticks to wrap to 0 and
  // 5 more to reach 5, so the duration is 11 and not a huge or negative number.
  UseTicks({4294967290u, 5u});
  form.ScanForEdit->setText("Brown");
  form.ScanBtn->click();
  QCOMPARE(Panels(form),
           QStringList({"Starting tick: 4294967290", "Ending tick: 5",
                        "Duration (in milliseconds): 11", "Brown found at record 5"}));
}

void TarnwickSearchTest::failureLeavesPanels_data() {
  QTest::addColumn<QString>("index");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QStringList>("grid");
  QTest::addColumn<QString>("button");
  QTest::newRow("Find Key without index") << ""
                                          << "Jones" << QStringList() << "FindKeyBtn";
  QTest::newRow("Goto Nearest without index") << ""
                                              << "Jones" << QStringList() << "GotoNearestBtn";
  QTest::newRow("scan with unconvertible text") << "CustNo"
                                                << "x" << QStringList() << "ScanBtn";
  QTest::newRow("Goto Key with unconvertible text") << "CustNo"
                                                    << "x" << QStringList() << "GotoKeyBtn";
  QTest::newRow("Locate on an unknown field") << ""
                                              << "" << QStringList("Nope|1|") << "LocateBtn";
  // LastName Jones has a match, so Lookup gets as far as reading the result field, which is where
  // the unknown name fails.
  QTest::newRow("Lookup of an unknown result field")
      << ""
      << "" << QStringList("LastName|Jones|Nope") << "LookupBtn";
}

void TarnwickSearchTest::failureLeavesPanels() {
  QFETCH(QString, index);
  QFETCH(QString, text);
  QFETCH(QStringList, grid);
  QFETCH(QString, button);
  TarnwickWindow window;
  TForm1& form = *window.form;
  // The first scan uses up 100 and 107. A failing search may still read 200 and 230, but showing
  // them would change the duration to 30 and break the comparison with before.
  UseTicks({100, 107, 200, 230});
  auto fine = std::make_shared<std::uint64_t>(0);
  // Each reading is 7000042 ns after the last one, so start and end of the scan differ by 7.000042
  // ms, shown as 7.000 ms. The counter is shared so that copies of the callable go on from the
  // same value.
  SetFineClockSource([fine] { return *fine += 7000042; });
  form.ScanForEdit->setText("Adams");
  form.ScanBtn->click();
  const QStringList before = {"Starting tick: 100", "Ending tick: 107",
                              "Duration (in milliseconds): 7", "Adams found at record 4"};
  QCOMPARE(Panels(form), before);
  const QString hint = "Duration: 7.000 ms (0.007000 s) measured with the high-resolution clock";
  QCOMPARE(form.StatusBar1->Panel(2)->toolTip(), hint);

  if (!index.isEmpty()) PickIndex(form, index);
  form.ScanForEdit->setText(text);
  FillGrid(form, grid);
  ButtonNamed(form, button)->click();
  QCOMPARE(window.dialogs->Errors().size(), 1);
  QCOMPARE(Panels(form), before);
  QCOMPARE(form.StatusBar1->Panel(2)->toolTip(), hint);
}

// Expects a QApplication to exist already, since the tests create widgets and qExec makes none.
// The result is zero when all tests pass; argc and argv carry QtTest's command-line options.
int RunSearchTests(int argc, char** argv) {
  TarnwickSearchTest suite;
  return QTest::qExec(&suite, argc, argv);
}

#include "SearchTest.moc"
