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

namespace {

const TTimedOperation& LastRow(const TForm1& form) { return form.Timings.Operations().back(); }

}  // namespace

class TarnwickTimingsTest : public QObject {
  Q_OBJECT

 private slots:
  void eachSearchAddsOneRow_data();
  void eachSearchAddsOneRow();
  void locateAndLookupSayTheirCriteriaAndWay();
  void aFailedSearchAddsItsError();
  void aClickThatTimesNothingAddsNoRow();
  void timingsWindowFollowsTheSearchesAndSavesThem();
};

void TarnwickTimingsTest::eachSearchAddsOneRow_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("operation");
  QTest::addColumn<QString>("outcome");
  QTest::addColumn<QString>("how");
  const QString binary = "binary search in the index on LastName, 3 steps over 5 records";
  // In LastName order: Adams, Brown, Jones, Smith, Smith.
  QTest::newRow("scan") << "ScanBtn"
                        << "Start Scan"
                        << "Smith found at record 4"
                        << "scan of 4 records through the cursor";
  QTest::newRow("find key") << "FindKeyBtn"
                            << "Find Key"
                            << "Smith found at record 4" << binary;
  QTest::newRow("find nearest") << "FindNearestBtn"
                                << "Find Nearest"
                                << "The nearest match to Smith found at record 4" << binary;
  QTest::newRow("goto key") << "GotoKeyBtn"
                            << "Goto Key"
                            << "Smith found at record 4" << binary;
  QTest::newRow("goto nearest") << "GotoNearestBtn"
                                << "Goto Nearest"
                                << "The nearest match to Smith found at record 4" << binary;
}

void TarnwickTimingsTest::eachSearchAddsOneRow() {
  QFETCH(QString, button);
  QFETCH(QString, operation);
  QFETCH(QString, outcome);
  QFETCH(QString, how);
  TarnwickWindow window;
  TForm1& form = *window.form;
  PickIndex(form, "LastName");
  form.ScanForEdit->setText("Smith");
  form.findChild<QPushButton*>(button)->click();
  QCOMPARE(form.Timings.rowCount(), 1);
  const TTimedOperation& row = LastRow(form);
  QCOMPARE(row.operation, operation);
  QCOMPARE(row.input, QString("\"Smith\" in LastName; index LastName"));
  QCOMPARE(row.outcome, outcome);
  QCOMPARE(row.how, how);
  QVERIFY(!row.failed);
  QVERIFY(row.clock.isValid());
  QVERIFY(row.nanoseconds.has_value());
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
  FillGrid(form, {"State|TX|LastName", "|Austin|"});
  form.LocateBtn->click();

  const auto& rows = form.Timings.Operations();
  QCOMPARE(rows.size(), std::size_t(3));
  QCOMPARE(rows[0].operation, QString("Locate"));
  QCOMPARE(rows[0].input, QString("State;City = \"TX\";\"Austin\"; no index"));
  QCOMPARE(rows[0].outcome, QString("Match located at record 3"));
  QCOMPARE(rows[0].how, QString("scan of 3 records comparing 2 fields"));
  QCOMPARE(rows[1].operation, QString("Lookup"));
  QCOMPARE(rows[1].input, QString("State;City = \"TX\";\"Austin\"; return LastName; no index"));
  QCOMPARE(rows[1].outcome, QString("Smith"));
  QCOMPARE(rows[2].input, QString("State = \"TX\"; index State"));
  QCOMPARE(rows[2].how, QString("binary search in the index on State, 3 steps over 5 records"));
}

void TarnwickTimingsTest::aFailedSearchAddsItsError() {
  TarnwickWindow window;
  TForm1& form = *window.form;
  form.ScanForEdit->setText("Smith");
  form.FindKeyBtn->click();  // no index yet
  PickIndex(form, "CustNo");
  form.Close1->trigger();
  form.Open1->trigger();  // the combo box shows LastName, the index stays CustNo
  form.GotoKeyBtn->click();

  const auto& rows = form.Timings.Operations();
  QCOMPARE(rows.size(), std::size_t(2));
  QCOMPARE(rows[0].operation, QString("Find Key"));
  QCOMPARE(rows[0].input, QString("\"Smith\" in LastName; no index"));
  QCOMPARE(rows[0].outcome, QString("Error: ClientDataSet1: No index currently active."));
  QCOMPARE(rows[1].outcome,
           QString("Error: Field 'LastName' is not indexed and cannot be modified."));
  for (const TTimedOperation& row : rows) {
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
  PickIndex(form, "LastName");
  QCOMPARE(form.Timings.rowCount(), 0);
}

void TarnwickTimingsTest::timingsWindowFollowsTheSearchesAndSavesThem() {
  TarnwickWindow window;
  TForm1& form = *window.form;
  form.activateWindow();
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
  QCOMPARE(timings->OperationsGrid->model()->rowCount(), 5);
  QCOMPARE(timings->SummaryGrid->model()->rowCount(), 5);

  const QString path = window.folder.ExeFolder() + "timings.csv";
  window.dialogs->QueueFileName(true, path);
  timings->SaveCsvBtn->click();
  QFile saved(path);
  QVERIFY(saved.open(QIODevice::ReadOnly));
  const QString csv = QString::fromUtf8(saved.readAll());
  QCOMPARE(csv, form.Timings.ToCsv());
  QCOMPARE(csv.count("\r\n"), 6);
  QVERIFY(window.dialogs->Errors().isEmpty());
}

int RunTimingsTests(int argc, char** argv) {
  TarnwickTimingsTest suite;
  return QTest::qExec(&suite, argc, argv);
}

#include "TimingsTest.moc"
