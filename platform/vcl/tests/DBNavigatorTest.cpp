// The navigator: buttons enabled by the dataset's state, and the delete confirmation.
#include <QTest>
#include <QToolButton>

#include "Application.h"
#include "ClientDataSet.h"
#include "DBNavigator.h"
#include "DataSource.h"
#include "RecordingDialogs.h"
#include "TestTable.h"

namespace {

// Which buttons are enabled, as "1" and "0" from First to Refresh.
QString EnabledButtons(const TDBNavigator& navigator) {
  QString flags;
  for (int i = 0; i < TDBNavigator::ButtonCount; ++i)
    flags += navigator.ButtonOf(static_cast<TDBNavigator::Button>(i))->isEnabled() ? u'1' : u'0';
  return flags;
}

}  // namespace

class DBNavigatorTest : public QObject {
  Q_OBJECT

  TRecordingDialogs* dialogs_ = nullptr;
  std::unique_ptr<TScratchTable> table_;
  std::unique_ptr<TClientDataSet> dataSet_;
  std::unique_ptr<TDataSource> source_;
  std::unique_ptr<TDBNavigator> navigator_;

 private slots:
  void init() {
    dialogs_ = InstallRecordingDialogs();
    Application().SetExeName("/opt/bin/Tarnwick");
    table_ = std::make_unique<TScratchTable>();
    table_->Write(NumberedCustomers(5));
    dataSet_ = std::make_unique<TClientDataSet>("ClientDataSet1");
    dataSet_->SetFileName(table_->DataPath().toStdString());
    source_ = std::make_unique<TDataSource>();
    source_->SetDataSet(dataSet_.get());
    navigator_ = std::make_unique<TDBNavigator>();
    navigator_->setObjectName("DBNavigator1");
    navigator_->SetDataSource(source_.get());
  }
  void cleanup() {
    navigator_.reset();
    source_.reset();
    dataSet_.reset();
    table_.reset();
  }

  void buttonsAreNamedForTheirKind() {
    QCOMPARE(navigator_->ButtonOf(TDBNavigator::nbFirst)->objectName(), QString("DBNavigator1First"));
    QCOMPARE(navigator_->ButtonOf(TDBNavigator::nbRefresh)->objectName(),
             QString("DBNavigator1Refresh"));
    QCOMPARE(navigator_->ButtonOf(TDBNavigator::nbDelete)->accessibleName(), QString("Delete record"));
  }

  void buttonsFollowTheState() {
    //                                    F P N L I D E P C R
    QCOMPARE(EnabledButtons(*navigator_), QString("0000000000"));
    dataSet_->Open();
    QCOMPARE(EnabledButtons(*navigator_), QString("0011111001"));
    dataSet_->Next();
    QCOMPARE(EnabledButtons(*navigator_), QString("1111111001"));
    dataSet_->Last();
    QCOMPARE(EnabledButtons(*navigator_), QString("1100111001"));
    navigator_->ButtonOf(TDBNavigator::nbEdit)->click();
    QCOMPARE(dataSet_->State(), TDataSetState::dsEdit);
    QCOMPARE(EnabledButtons(*navigator_), QString("1100100110"));
    navigator_->ButtonOf(TDBNavigator::nbCancel)->click();
    QCOMPARE(dataSet_->State(), TDataSetState::dsBrowse);
    navigator_->ButtonOf(TDBNavigator::nbFirst)->click();
    QCOMPARE(dataSet_->RecNo(), 1);
    dataSet_->Close();
    QCOMPARE(EnabledButtons(*navigator_), QString("0000000000"));
  }

  void deleteAsksFirst() {
    dataSet_->Open();
    dataSet_->SetRecNo(3);
    dialogs_->QueueConfirm(false);
    navigator_->ButtonOf(TDBNavigator::nbDelete)->click();
    QCOMPARE(dialogs_->shown.size(), size_t{1});
    QCOMPARE(dialogs_->shown[0].kind, TRecordingDialogs::Shown::Confirm);
    QCOMPARE(dialogs_->shown[0].caption, QString("Tarnwick"));
    QCOMPARE(dialogs_->shown[0].text, QString("Delete record?"));
    QCOMPARE(dataSet_->RecordCount(), 5);
    QVERIFY(!dataSet_->ChangesPending());

    navigator_->ButtonOf(TDBNavigator::nbDelete)->click();  // answered OK
    QCOMPARE(dataSet_->RecordCount(), 4);
    QCOMPARE(QString::fromStdString(dataSet_->FieldByName("CustNo").AsString()), QString("4"));
  }

  void insertAndPostThroughTheButtons() {
    dataSet_->Open();
    navigator_->ButtonOf(TDBNavigator::nbInsert)->click();
    QCOMPARE(dataSet_->State(), TDataSetState::dsInsert);
    dataSet_->FieldByName("CustNo").SetAsString("42");
    navigator_->ButtonOf(TDBNavigator::nbPost)->click();
    QCOMPARE(dataSet_->State(), TDataSetState::dsBrowse);
    QCOMPARE(dataSet_->RecordCount(), 6);
    QVERIFY(dialogs_->shown.empty());
  }
};

QTEST_MAIN(DBNavigatorTest)
#include "DBNavigatorTest.moc"
