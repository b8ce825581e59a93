// The open-progress window: nothing for an open that is quick, a window of its own with what has
// been read once an open has taken a second, gone when the open ends.
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <memory>

#include "Application.h"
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
};

QTEST_MAIN(OpenProgressTest)
#include "OpenProgressTest.moc"
