// Tarnwick's timed searches in the record that View > Timings shows: one row per search, with
// the search's caption, input, outcome, durations and how the engine went about it. Record
// numbers refer to the table described in Fixture.h.
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <memory>

#include "Application.h"
#include "Fixture.h"
#include "RecordingDialogs.h"
#include "StatusBar.h"
#include "Stopwatch.h"
#include "StringGrid.h"
#include "Suites.h"
#include "TimingsWindow.h"
#include "main.h"

// Lets the enum travel in a QVariant, which the method column of the test data needs; it must
// stand before the first addColumn or QFETCH of the type.
Q_DECLARE_METATYPE(TTimedMethod)

namespace {

// Needs at least one row, as back() has no result on an empty list; its caller checks the row
// count first.
const TTimedOperation& LastRow(const TForm1& form) { return form.Timings.Operations().back(); }

}  // namespace

// Each test function builds its own TarnwickWindow, so the list of timings starts empty and row
// positions count only what that test did.
class TarnwickTimingsTest : public QObject {
  Q_OBJECT

 private slots:
  void eachSearchAddsOneRow_data();
  void eachSearchAddsOneRow();
  void locateAndLookupSayTheirCriteriaAndWay();
  void aFailedSearchAddsItsError();
  void aClickThatTimesNothingAddsNoRow();
  void anIndexChoiceIsListedNotTimed();
  void timingsWindowFollowsTheSearchesAndSavesThem();
};

// All five searches end on record 4, the first Smith in LastName order. The scan passes Adams,
// Brown and Jones to get there, hence its 4 records; the others go through the index and share one
// text. Smith exists, so the nearest match is the exact one.
void TarnwickTimingsTest::eachSearchAddsOneRow_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("operation");
  QTest::addColumn<QString>("outcome");
  QTest::addColumn<QString>("how");
  QTest::addColumn<TTimedMethod>("method");
  // LastName is coded: its value's records come from the index's table of runs.
  const QString byCode =
      "LastName's code looked up in its dictionary, its records in the index's table of runs";
  // In LastName order: Adams, Brown, Jones, Smith, Smith.
  QTest::newRow("scan") << "ScanBtn"
                        << "Start Scan"
                        << "Smith found at record 4"
                        << "scan of 4 records through the cursor" << TTimedMethod::tmScan;
  QTest::newRow("find key") << "FindKeyBtn"
                            << "Find Key"
                            << "Smith found at record 4" << byCode << TTimedMethod::tmKeySearch;
  QTest::newRow("find nearest") << "FindNearestBtn"
                                << "Find Nearest"
                                << "The nearest match to Smith found at record 4" << byCode
                                << TTimedMethod::tmKeySearch;
  QTest::newRow("goto key") << "GotoKeyBtn"
                            << "Goto Key"
                            << "Smith found at record 4" << byCode << TTimedMethod::tmKeySearch;
  QTest::newRow("goto nearest") << "GotoNearestBtn"
                                << "Goto Nearest"
                                << "The nearest match to Smith found at record 4" << byCode
                                << TTimedMethod::tmKeySearch;
}

void TarnwickTimingsTest::eachSearchAddsOneRow() {
  QFETCH(QString, button);
  QFETCH(QString, operation);
  QFETCH(QString, outcome);
  QFETCH(QString, how);
  QFETCH(TTimedMethod, method);
  TarnwickWindow window;
  TForm1& form = *window.form;
  PickIndex(form, "LastName");
  form.ScanForEdit->setText("Smith");
  form.findChild<QPushButton*>(button)->click();
  QCOMPARE(form.Timings.rowCount(), 2);  // after the index choice's row
  const TTimedOperation& row = LastRow(form);
  QCOMPARE(row.operation, operation);
  QCOMPARE(row.input, QString("\"Smith\" in LastName; index LastName"));
  QCOMPARE(row.outcome, outcome);
  QCOMPARE(row.how, how);
  QCOMPARE(row.method, method);
  QVERIFY(!row.failed);
  QVERIFY(row.clock.isValid());
  QVERIFY(row.nanoseconds.has_value());
  // section keeps what follows the first colon and blank, so a panel text of "Duration (in
  // milliseconds): 12" is compared as "12".
  QCOMPARE(QString::number(*row.milliseconds),
           form.StatusBar1->PanelText(2).section(": ", 1));  // as panel 2 shows it
}

void TarnwickTimingsTest::locateAndLookupSayTheirCriteriaAndWay() {
  TarnwickWindow window;
  TForm1& form = *window.form;
  FillGrid(form, {"State|TX|LastName", "City|Austin|"});
  form.LocateBtn->click();
  form.LookupBtn->click();
  PickIndex(form, "State");
  // The second row loses its field name, so its leftover Austin is no longer a criterion. State
  // alone remains, and with the index on State the Locate becomes a key search in place of a scan.
  FillGrid(form, {"State|TX|LastName", "|Austin|"});
  form.LocateBtn->click();

  const auto& rows = form.Timings.Operations();
  QCOMPARE(rows.size(), std::size_t(4));
  QCOMPARE(rows[0].operation, QString("Locate"));
  QCOMPARE(rows[0].method, TTimedMethod::tmLocate);
  QCOMPARE(rows[0].input, QString("State;City = \"TX\";\"Austin\"; no index"));
  // Jones at record 2 has the state TX but a blank city, so record 3 is the first to meet both
  // criteria and the scan ends after 3 records.
  QCOMPARE(rows[0].outcome, QString("Match located at record 3"));
  QCOMPARE(rows[0].how, QString("scan of 3 records comparing 2 fields"));
  QCOMPARE(rows[1].operation, QString("Lookup"));
  // Lookup reads the same criteria as Locate but also names the return field, whose value at
  // record 3 is Smith.
  QCOMPARE(rows[1].input, QString("State;City = \"TX\";\"Austin\"; return LastName; no index"));
  QCOMPARE(rows[1].outcome, QString("Smith"));
  QCOMPARE(rows[2].operation, QString("Index On"));
  QCOMPARE(rows[3].input, QString("State = \"TX\"; index State"));
  QCOMPARE(
      rows[3].how,
      QString(
          "State's code looked up in its dictionary, its records in the index's table of runs"));
  QCOMPARE(rows[3].method, TTimedMethod::tmKeySearch);
}

void TarnwickTimingsTest::aFailedSearchAddsItsError() {
  TarnwickWindow window;
  TForm1& form = *window.form;
  // The combo box shows LastName from the start, but no index has been chosen, so Find Key has a
  // field and no order to search in.
  form.ScanForEdit->setText("Smith");
  form.FindKeyBtn->click();  // no index yet
  PickIndex(form, "CustNo");
  form.Close1->trigger();
  form.Open1->trigger();  // the combo box shows LastName, the index stays CustNo
  form.GotoKeyBtn->click();

  const auto& rows = form.Timings.Operations();
  QCOMPARE(rows.size(), std::size_t(3));  // the index choice between them
  QCOMPARE(rows[0].operation, QString("Find Key"));
  QCOMPARE(rows[0].input, QString("\"Smith\" in LastName; no index"));
  QCOMPARE(rows[0].outcome, QString("Error: ClientDataSet1: No index currently active."));
  QCOMPARE(rows[2].outcome,
           QString("Error: Field 'LastName' is not indexed and cannot be modified."));
  // Rows 0 and 2 are the failed searches; row 1 is the index choice, which succeeded. The
  // durations are empty optionals, not zeros, so a failure cannot be read as a very fast search.
  for (const TTimedOperation& row : {rows[0], rows[2]}) {
    QVERIFY(row.failed);
    QVERIFY(!row.milliseconds && !row.nanoseconds);
    QVERIFY(row.how.isEmpty());
  }
  QCOMPARE(window.dialogs->Errors().size(), 2);  // the error box still shows each
}

void TarnwickTimingsTest::aClickThatTimesNothingAddsNoRow() {
  TarnwickWindow window;
  TForm1& form = *window.form;
  form.ClearGridBtn->click();
  form.About1->trigger();
  // A count of 0 also shows that starting up and opening the table add no row.
  QCOMPARE(form.Timings.rowCount(), 0);
}

// Choosing an index is not timed by the stopwatch, but the list has it with its duration and how
// the engine ordered the records. Choosing it again changes nothing and adds nothing.
void TarnwickTimingsTest::anIndexChoiceIsListedNotTimed() {
  TarnwickWindow window;
  TForm1& form = *window.form;
  const QStringList panels = Panels(form);
  PickIndex(form, "LastName");
  // PickIndex raises activated even for the entry already shown, so this second choice does reach
  // the form; the 2 rows below come from the first and third calls.
  PickIndex(form, "LastName");
  PickIndex(form, "CustNo");
  QCOMPARE(Panels(form), panels);
  const auto& rows = form.Timings.Operations();
  QCOMPARE(rows.size(), std::size_t(2));
  QCOMPARE(rows[0].operation, QString("Index On"));
  QCOMPARE(rows[0].input, QString("LastName"));
  QCOMPARE(rows[0].outcome, QString("ordered by LastName"));
  // Smith, Jones, Adams, Brown and the empty text's code.
  QCOMPARE(rows[0].how, QString("counting sort of 5 codes of LastName over 5 records"));
  QVERIFY(rows[1].how.startsWith("radix sort of 33-bit keys of CustNo in "));
  QVERIFY(rows[1].how.endsWith(" over 5 records"));
  for (const TTimedOperation& row : rows) {
    QCOMPARE(row.method, TTimedMethod::tmIndexBuild);
    QVERIFY(!row.failed);
    QVERIFY(row.nanoseconds.has_value());
    QVERIFY(!row.milliseconds);  // the stopwatch did not time it
  }
}

void TarnwickTimingsTest::timingsWindowFollowsTheSearchesAndSavesThem() {
  TarnwickWindow window;
  TForm1& form = *window.form;
  form.activateWindow();
  // The shortcut needs an active window, so Ctrl+T is sent only after this wait.
  QVERIFY(QTest::qWaitForWindowActive(&form));
  QTest::keyClick(&form, Qt::Key_T, Qt::ControlModifier);
  TTimingsWindow* timings = form.TimingsWindow();
  QVERIFY(timings && timings->isVisible());

  // The main window keeps working while the list is shown, and the list follows it.
  PickIndex(form, "LastName");
  form.ScanForEdit->setText("Jones");
  for (QPushButton* button :
       {form.ScanBtn, form.FindKeyBtn, form.FindNearestBtn, form.GotoKeyBtn, form.GotoNearestBtn})
    button->click();
  // One index choice and five searches, no two of the same kind, give 6 rows in both grids.
  QCOMPARE(timings->OperationsGrid->model()->rowCount(), 6);
  QCOMPARE(timings->SummaryGrid->model()->rowCount(), 6);

  const QString path = window.folder.ExeFolder() + "timings.csv";
  // The file dialog's answer is queued before the click, since the click is what asks for it.
  window.dialogs->QueueFileName(true, path);
  timings->SaveCsvBtn->click();
  QFile saved(path);
  // Opened without the Text flag, so line ends arrive as they were written and the count of them
  // below holds on every platform.
  QVERIFY(saved.open(QIODevice::ReadOnly));
  const QString csv = QString::fromUtf8(saved.readAll());
  QCOMPARE(csv, form.Timings.ToCsv());
  // Six rows and one line more make 7 line ends.
  QCOMPARE(csv.count("\r\n"), 7);
  QVERIFY(window.dialogs->Errors().isEmpty());
}

int RunTimingsTests(int argc, char** argv) {
  TarnwickTimingsTest suite;
  return QTest::qExec(&suite, argc, argv);
}

#include "TimingsTest.moc"
