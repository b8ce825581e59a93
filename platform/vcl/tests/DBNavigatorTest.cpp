// The navigator: buttons enabled by the dataset's state, and the delete confirmation.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "Application.h"
#include "ClientDataSet.h"
#include "DBNavigator.h"
#include "DataSource.h"
#include "FocusWalk.h"
#include "RecordingDialogs.h"
#include "TestTable.h"

namespace {

// Which buttons are enabled, as "1" and "0" from First to Refresh.
QString EnabledButtons(const TDBNavigator& navigator) {
  // Character i stands for the enum value i, so the expected strings in the tests depend on the
  // order of TDBNavigator::Button. A button added or moved there shifts the flags behind it.
  QString flags;
  for (int i = 0; i < TDBNavigator::ButtonCount; ++i)
    flags += navigator.ButtonOf(static_cast<TDBNavigator::Button>(i))->isEnabled() ? u'1' : u'0';
  return flags;
}

}  // namespace

// Qt Test calls init before and cleanup after each test slot, so a test starts with five records
// on disk, a dataset that is still closed and a navigator already wired to it. Tests that need
// records open the dataset themselves.
class DBNavigatorTest : public QObject {
  Q_OBJECT

  TRecordingDialogs* dialogs_ = nullptr;
  // The source gets the dataset, and the navigator the source, as bare pointers. These members own
  // the objects and keep them alive while those pointers are in use.
  std::unique_ptr<TScratchTable> table_;
  std::unique_ptr<TClientDataSet> dataSet_;
  std::unique_ptr<TDataSource> source_;
  std::unique_ptr<TDBNavigator> navigator_;

 private slots:
  void init() {
    dialogs_ = InstallRecordingDialogs();
    // The delete test expects the caption "Tarnwick", the last part of this path, so the two have
    // to change together.
    Application().SetExeName("/opt/bin/Tarnwick");
    table_ = std::make_unique<TScratchTable>();
    // The file has to exist before a test calls Open, which reads it through the name set below.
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
    // Torn down from the user to the used: navigator, source, dataset, then the table with its
    // file. No object here outlives the one it was pointed at.
    navigator_.reset();
    source_.reset();
    dataSet_.reset();
    table_.reset();
  }

  void buttonsAreNamedForTheirKind() {
    QCOMPARE(navigator_->ButtonOf(TDBNavigator::nbFirst)->objectName(),
             QString("DBNavigator1First"));
    QCOMPARE(navigator_->ButtonOf(TDBNavigator::nbRefresh)->objectName(),
             QString("DBNavigator1Refresh"));
  }

  void buttonsFollowTheState() {
    //                                    F P N L I D E P C R
    QCOMPARE(EnabledButtons(*navigator_), QString("0000000000"));
    dataSet_->Open();
    // After a direct call on the dataset the test lets pending events run before it reads the
    // buttons; after a click it reads them at once.
    RunPendingEvents();
    // Record 1 of 5: nothing lies before it, so First and Prior are off, and without an edit under
    // way Post and Cancel are off too.
    QCOMPARE(EnabledButtons(*navigator_), QString("0011111001"));
    dataSet_->Next();
    RunPendingEvents();
    QCOMPARE(EnabledButtons(*navigator_), QString("1111111001"));
    dataSet_->Last();
    RunPendingEvents();
    QCOMPARE(EnabledButtons(*navigator_), QString("1100111001"));
    navigator_->ButtonOf(TDBNavigator::nbEdit)->click();
    QCOMPARE(dataSet_->State(), TDataSetState::dsEdit);
    // Still on the last record, now editing: Delete, Edit and Refresh go off, Post and Cancel come
    // on, and Insert stays on.
    QCOMPARE(EnabledButtons(*navigator_), QString("1100100110"));
    navigator_->ButtonOf(TDBNavigator::nbCancel)->click();
    QCOMPARE(dataSet_->State(), TDataSetState::dsBrowse);
    navigator_->ButtonOf(TDBNavigator::nbFirst)->click();
    // RecNo counts from 1; the click moved from record 5 back to the start.
    QCOMPARE(dataSet_->RecNo(), 1);
    dataSet_->Close();
    RunPendingEvents();
    QCOMPARE(EnabledButtons(*navigator_), QString("0000000000"));
  }

  void deleteAsksFirst() {
    dataSet_->Open();
    dataSet_->SetRecNo(3);
    RunPendingEvents();
    // The queued false answers the first question, so the record must survive. The second click
    // has no queued answer and is taken as OK.
    dialogs_->QueueConfirm(false);
    navigator_->ButtonOf(TDBNavigator::nbDelete)->click();
    // A failing QCOMPARE returns from the test, so the index into shown below is reached only when
    // an entry exists. The size_t keeps both sides the same type, as QCOMPARE wants.
    QCOMPARE(dialogs_->shown.size(), size_t{1});
    QCOMPARE(dialogs_->shown[0].kind, TRecordingDialogs::Shown::Confirm);
    QCOMPARE(dialogs_->shown[0].caption, QString("Tarnwick"));
    QCOMPARE(dialogs_->shown[0].text, QString("Delete record?"));
    QCOMPARE(dataSet_->RecordCount(), 5);
    QVERIFY(!dataSet_->ChangesPending());

    navigator_->ButtonOf(TDBNavigator::nbDelete)->click();  // answered OK
    QCOMPARE(dataSet_->RecordCount(), 4);
    // With record 3 gone the cursor stands on the record that followed it, customer 4, not on
    // customer 2.
    QCOMPARE(QString::fromStdString(dataSet_->FieldByName("CustNo").AsString()), QString("4"));
  }

  // One Tab stop, arrows between the enabled buttons, Space to press; the focus stays in the
  // navigator when the pressed button turns itself off.
  void keyboardReachesTheNavigatorOnce() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit(&window);
    before->setObjectName("Before");
    // A parent widget deletes its children, but navigator_ owns this one. The guard below is
    // declared after the window and so runs before the window's destructor, also when a failed
    // check returns early; without it the navigator would be deleted twice.
    navigator_->setParent(&window);
    // The fixture owns the navigator: it leaves the window before the window goes.
    const std::unique_ptr<QWidget, void (*)(QWidget*)> lent(
        navigator_.get(), [](QWidget* w) { w->setParent(nullptr); });
    auto* after = new QLineEdit(&window);
    after->setObjectName("After");
    layout->addWidget(before);
    layout->addWidget(navigator_.get());
    layout->addWidget(after);
    QCOMPARE(navigator_->TabStop(), nullptr);  // closed: every button off, no stop
    dataSet_->Open();
    RunPendingEvents();
    QCOMPARE(navigator_->TabStop(), navigator_->ButtonOf(TDBNavigator::nbNext));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    before->setFocus();
    // Focus arrives through the event loop, so the check is retried until it holds or times out.
    QTRY_VERIFY(before->hasFocus());
    // On the first record First and Prior are off: the stop is the first button on.
    QCOMPARE(TabWalk("After"), QStringList({"Before", "DBNavigator1Next", "After"}));
    QCOMPARE(TabWalk("Before", true), QStringList({"After", "DBNavigator1Next", "Before"}));

    // Tab moves from the line edit to the navigator's one stop, Next, where the arrow keys below
    // start.
    QTest::keyClick(before, Qt::Key_Tab);
    // Sends the key to whatever has the focus and returns the name of the widget focused
    // afterwards, so a chain of calls follows the focus.
    const auto press = [](Qt::Key key) {
      QTest::keyClick(QApplication::focusWidget(), key);
      return ControlName(QApplication::focusWidget());
    };
    QCOMPARE(press(Qt::Key_Left), QString("DBNavigator1Next"));  // nothing on to the left
    QCOMPARE(press(Qt::Key_Right), QString("DBNavigator1Last"));
    QCOMPARE(press(Qt::Key_Right), QString("DBNavigator1Insert"));
    QCOMPARE(press(Qt::Key_Right), QString("DBNavigator1Delete"));
    QCOMPARE(press(Qt::Key_Right), QString("DBNavigator1Edit"));
    QCOMPARE(press(Qt::Key_Right), QString("DBNavigator1Refresh"));  // Post and Cancel are off
    QCOMPARE(press(Qt::Key_Right), QString("DBNavigator1Refresh"));
    // Four steps left from Refresh: Edit, Delete, Insert, Last. Post and Cancel are skipped in
    // this direction as well.
    for (int i = 0; i < 4; ++i) press(Qt::Key_Left);
    QCOMPARE(ControlName(QApplication::focusWidget()), QString("DBNavigator1Last"));
    // Space moves to record 5, which turns off both Next and Last. The focus goes on to Insert,
    // the nearest enabled button to the right.
    QCOMPARE(press(Qt::Key_Space), QString("DBNavigator1Insert"));  // Last is off on the last
    QCOMPARE(dataSet_->RecNo(), 5);
    // The Tab stop has moved with the focus: the walk now starts at Insert, not at the first
    // enabled button.
    QCOMPARE(TabWalk("After"), QStringList({"DBNavigator1Insert", "After"}));
  }

  void buttonsKeepTheirNamesForAssistiveTechnology() {
    const QStringList expected = {"First record",  "Prior record",  "Next record", "Last record",
                                  "Insert record", "Delete record", "Edit record", "Post edit",
                                  "Cancel edit",   "Refresh data"};
    // The expected texts are indexed by enum value, so their order has to match the enum and their
    // number ButtonCount.
    for (int i = 0; i < TDBNavigator::ButtonCount; ++i) {
      const QToolButton* button = navigator_->ButtonOf(static_cast<TDBNavigator::Button>(i));
      QCOMPARE(button->accessibleName(), expected[i]);
      QCOMPARE(button->toolTip(), expected[i]);
    }
  }

  // A value held by another control (the grid's open editor) is written before Post posts, and
  // a refused one stops the button; Cancel drops it.
  void buttonsWritePendingValuesFirst() {
    dataSet_->Open();
    QObject editor;
    bool refuse = false;
    int drops = 0;
    // The first callback writes the value and returns false to refuse; the second is called when
    // the value is dropped. Both capture locals by reference, and &editor is the key that removes
    // them again.
    source_->AddPendingValue(&editor, {[&] {
                                         if (refuse) return false;
                                         dataSet_->FieldByName("LastName").SetAsString("Pending");
                                         return true;
                                       },
                                       [&] { ++drops; }});
    dataSet_->Edit();
    refuse = true;
    navigator_->BtnClick(TDBNavigator::nbPost);
    QCOMPARE(dataSet_->State(), TDataSetState::dsEdit);
    // A refused value blocks moving as well as posting: the cursor stays on record 1.
    navigator_->BtnClick(TDBNavigator::nbNext);
    QCOMPARE(dataSet_->RecNo(), 1);
    refuse = false;
    navigator_->BtnClick(TDBNavigator::nbPost);
    QCOMPARE(dataSet_->State(), TDataSetState::dsBrowse);
    QCOMPARE(QString::fromStdString(dataSet_->FieldByName("LastName").AsString()),
             QString("Pending"));
    dataSet_->Edit();
    navigator_->BtnClick(TDBNavigator::nbCancel);
    // One drop in total: neither the refused clicks nor the successful Post counted as a drop,
    // only Cancel did.
    QCOMPARE(drops, 1);
    // Taken out while the captured locals still exist, because source_ outlives this function.
    source_->RemovePendingValue(&editor);
  }

  void insertAndPostThroughTheButtons() {
    dataSet_->Open();
    RunPendingEvents();
    navigator_->ButtonOf(TDBNavigator::nbInsert)->click();
    QCOMPARE(dataSet_->State(), TDataSetState::dsInsert);
    dataSet_->FieldByName("CustNo").SetAsString("42");
    navigator_->ButtonOf(TDBNavigator::nbPost)->click();
    QCOMPARE(dataSet_->State(), TDataSetState::dsBrowse);
    QCOMPARE(dataSet_->RecordCount(), 6);
    // Inserting and posting ask nothing; of the buttons clicked in these tests, Delete is the one
    // that brings up a question.
    QVERIFY(dialogs_->shown.empty());
  }
};

QTEST_MAIN(DBNavigatorTest)
#include "DBNavigatorTest.moc"
