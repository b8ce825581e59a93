// The progress windows: nothing for an open or a write that is quick, a window of its own with
// what has been read or written once an open has taken a second or a write half a second, gone
// when the work ends; meanwhile nothing else starts, a signal to end the program included.
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QTest>
#include <csignal>
#include <memory>

#include "Application.h"
#include "ExitSignals.h"
#include "OpenProgress.h"
#include "RecordingDialogs.h"
#include "TestForm.h"
#include "TestTable.h"

class OpenProgressTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TScratchTable> table_;

 private slots:
  void init() {
    InstallRecordingDialogs();
    table_ = std::make_unique<TScratchTable>();
    Application().SetExeName(table_->ExeName("Tarnwick"));
    table_->Write(NumberedCustomers(3));
  }

  void ComesUpOnlyAfterASecondAndGoesWithTheOpen() {
    TTestForm form;
    TClientDataSet& dataSet = form.ClientDataSet1;
    dataSet.SetFileName("/tables/big.cds");
    std::int64_t now = 5000;
    QPointer<QWidget> shown;
    {
      const TOpenProgress progress(dataSet, &form, [&] { return now; });
      QVERIFY(dataSet.OnOpenProgress);
      dataSet.OnOpenProgress(0, 300 << 20);
      now += 999;
      dataSet.OnOpenProgress(100 << 20, 300 << 20);
      QVERIFY(!progress.Window());
      now += 1;
      dataSet.OnOpenProgress(150 << 20, 300 << 20);
      shown = progress.Window();
      QVERIFY(shown && shown->isVisible() && shown->isWindow());
      QCOMPARE(shown->objectName(), QStringLiteral("OpenProgress"));
      QCOMPARE(shown->findChild<QLabel*>("OpenProgressText")->text(),
               QStringLiteral("Reading big.cds: 150 of 300 MiB"));
      QCOMPARE(shown->findChild<QProgressBar*>("OpenProgressBar")->value(), 500);
      QVERIFY(!shown->findChild<QProgressBar*>("OpenProgressBar")->accessibleName().isEmpty());
      dataSet.OnOpenProgress(300 << 20, 300 << 20);
      QCOMPARE(shown->findChild<QLabel*>("OpenProgressText")->text(),
               QStringLiteral("Checking big.cds (300 MiB read)"));
    }
    QVERIFY(shown.isNull());
    QVERIFY(!dataSet.OnOpenProgress);
  }

  // A real open of a small table, through File > Open: reported, and over long before a second.
  void AQuickOpenShowsNothing() {
    TTestForm form;
    form.ClientDataSet1.Close();
    form.Open1->trigger();
    QVERIFY(form.ClientDataSet1.Active());
    QVERIFY(!form.findChild<QWidget*>("OpenProgress"));
    QVERIFY(!form.ClientDataSet1.OnOpenProgress);
  }

  void AWriteComesUpAfterHalfASecondAndGoesWithIt() {
    TTestForm form;
    TClientDataSet& dataSet = form.ClientDataSet1;
    std::int64_t now = 5000;
    QPointer<QWidget> shown;
    {
      const TWriteProgress progress(dataSet, &form, [&] { return now; });
      QVERIFY(TProgressWindow::Working());
      dataSet.OnWriteProgress(0, 200 << 20);
      now += 499;
      dataSet.OnWriteProgress(10 << 20, 200 << 20);
      QVERIFY(!progress.Window());
      now += 1;
      dataSet.OnWriteProgress(50 << 20, 200 << 20);
      shown = progress.Window();
      QVERIFY(shown && shown->isVisible() && shown->isWindow());
      QCOMPARE(shown->objectName(), QStringLiteral("WriteProgress"));
      QCOMPARE(shown->findChild<QLabel*>("WriteProgressText")->text(),
               QStringLiteral("Writing bigcds.cds: 50 of 200 MiB"));
      QCOMPARE(shown->findChild<QProgressBar*>("WriteProgressBar")->value(), 250);
      dataSet.OnWriteProgress(200 << 20, 200 << 20);
      QCOMPARE(shown->findChild<QLabel*>("WriteProgressText")->text(),
               QStringLiteral("Writing bigcds.cds: making sure that its 200 MiB are on the disk"));
    }
    QVERIFY(shown.isNull());
    QVERIFY(!dataSet.OnWriteProgress);
    QVERIFY(!TProgressWindow::Working());
  }

  // While a long write keeps the window painted, a signal to end the program and a close asked
  // for by a timer wait until the write is over: the table is never closed inside its close.
  void ASignalOrACloseDuringAWriteWaitsUntilItEnds() {
    TTestForm form;
    form.show();
    int received = 0;
    const TExitSignals exitSignals([&] { ++received; });
    std::int64_t now = 0;
    {
      const TWriteProgress progress(form.ClientDataSet1, &form, [&] { return now; });
      now = 1000;
      ::raise(SIGTERM);
      form.CloseUnattended();
      form.ClientDataSet1.OnWriteProgress(1, 2);  // the window up, events handled meanwhile
      QVERIFY(progress.Window());
      QCOMPARE(received, 0);
      QVERIFY(form.isVisible());
      QVERIFY(form.ClientDataSet1.Active());
    }
    QTRY_COMPARE(received, 1);
    QTRY_VERIFY(!form.isVisible());
    QVERIFY(!form.ClientDataSet1.Active());
  }

  // A real write of one edit, through File > Close: appended to the file, quick, nothing shown;
  // a menu left open is closed before it.
  void AQuickWriteShowsNothingAndAnOpenMenuIsClosedFirst() {
    TTestForm form;
    form.show();
    form.ClientDataSet1.Edit();
    form.ClientDataSet1.Fields(1).SetAsString("Edited");
    form.ClientDataSet1.Post();
    form.Help1->popup(form.mapToGlobal(QPoint(0, 0)));
    QVERIFY(form.Help1->isVisible());
    form.Close1->trigger();
    QVERIFY(!form.Help1->isVisible());
    QVERIFY(!form.ClientDataSet1.Active());
    QVERIFY(!form.findChild<QWidget*>("WriteProgress"));
    form.Open1->trigger();
    QCOMPARE(form.ClientDataSet1.Fields(1).AsString(), std::string("Edited"));
  }
};

QTEST_MAIN(OpenProgressTest)
#include "OpenProgressTest.moc"
