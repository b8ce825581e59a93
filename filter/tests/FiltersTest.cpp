// Filters: the expression and its options, filtering on and off, First/Prior/Next/Last among the
// matching records, and the record position in status panel 3.
#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "DBGrid.h"
#include "DBNavigator.h"
#include "FormFixture.h"
#include "StatusBar.h"
#include "Suites.h"

namespace {

// Text of status panel 2 after a completed measurement. The tick source rises by one at each read,
// so two reads in a row, such as 1000 and 1001, give 1.
const QString kOneTick = QStringLiteral("Duration (in milliseconds): 1");

// Goes through the edit and its button, so the form's own handler runs before this returns. It
// stores the expression but leaves filtering on or off as it was; ApplyDropFilterBtn switches
// that.
void ApplyExpression(TForm1& form, const QString& expression) {
  form.FilterExpressionEdit->setText(expression);
  form.ApplyFilterExpressionBtn->click();
}

}  // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for its
// namesake. Each test builds its own TStartedForm, which empties the shared recorder and restarts
// the ticks, so no test depends on an earlier one. The tests click the real controls, then compare
// the data set, the status panels and the recorded notices and errors.
class FiltersTest : public QObject {
  Q_OBJECT

 private slots:
  void enterInTheExpressionDoesNothing() {
    TStartedForm form;
    // In a main window no push button is a default one that Enter would press.
    for (const QPushButton* button : form->findChildren<QPushButton*>()) {
      QVERIFY2(!button->isDefault(), qPrintable(button->objectName()));
      QVERIFY2(!button->autoDefault(), qPrintable(button->objectName()));
    }
    // Keyboard focus goes to a child only in an active window, so the test stops here if
    // activation never comes.
    QVERIFY(ShowActive(*form));
    form->ApplyDropFilterBtn->click();  // filtering on: an applied expression would show at once
    form->FilterExpressionEdit->setFocus();
    QTest::keyClicks(form->FilterExpressionEdit, QStringLiteral("State = 'TX'"));
    // Taken after the switch to filtering, which is itself timed, so a later difference can come
    // only from the Enter keys.
    const QStringList panels = TimingPanels(*form);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
      QTest::keyClick(form->FilterExpressionEdit, key);
    QCOMPARE(form.Data().Filter(), std::string());
    // Had Enter applied the text, the view would have shrunk to the five Texas records: 7, 3, 9, 8
    // and 10.
    QCOMPARE(form.Data().RecordCount(), 10);
    QCOMPARE(TimingPanels(*form), panels);
    QCOMPARE(form->FilterExpressionEdit->text(), QStringLiteral("State = 'TX'"));
    QCOMPARE(form->focusWidget(), form->FilterExpressionEdit);
    QVERIFY(Recorder().shown.empty());
  }

  // With filtering off the view keeps its ten rows, yet the find buttons still step only among the
  // matches. In physical order those are 7, 3, 9, 8 and 10.
  void expressionWithFilteringOff() {
    TStartedForm form;
    ApplyExpression(*form, QStringLiteral("State = 'TX'"));
    QCOMPARE(form.Data().Filter(), std::string("State = 'TX'"));
    QVERIFY(!form.Data().Filtered());
    QCOMPARE(TimingPanels(*form)[2], kOneTick);
    QCOMPARE(form->DBGrid1->model()->rowCount(), 10);

    form->LastBtn->click();
    QCOMPARE(CurrentCustNo(form.Data()), QStringLiteral("10"));
    form->FirstBtn->click();
    QCOMPARE(CurrentCustNo(form.Data()), QStringLiteral("7"));
    form->NextBtn->click();
    QCOMPARE(CurrentCustNo(form.Data()), QStringLiteral("3"));
    form->NextBtn->click();
    QCOMPARE(CurrentCustNo(form.Data()), QStringLiteral("9"));
    form->NextBtn->click();  // over 1, 5 and 2, outside Texas
    QCOMPARE(CurrentCustNo(form.Data()), QStringLiteral("8"));
    // Backwards from 8 the step passes 2, 5 and 1 in turn, and stops at 9.
    form->PriorBtn->click();
    QCOMPARE(CurrentCustNo(form.Data()), QStringLiteral("9"));
    QCOMPARE(form.Data().RecordCount(), 10);
    QVERIFY(Recorder().shown.empty());
  }

  // The range and the filter narrow the view together: the range on State leaves five Texas
  // records, and the filter on City then removes only 3, which is in Dallas.
  void applyFilterTwiceWithinRange() {
    TStartedForm form;
    ChooseIndex(*form, QStringLiteral("State"));
    FillRange(*form, {"TX"}, {"TX"});
    form->SetRangeBtn->click();
    ApplyExpression(*form, QStringLiteral("City = 'Austin'"));

    form->ApplyDropFilterBtn->click();
    // The caption names what the next click will do, so it reads Drop Filter while filtering is
    // on.
    QCOMPARE(form->ApplyDropFilterBtn->text(), QStringLiteral("Drop Filter"));
    QCOMPARE(ViewColumn(form.Data(), "CustNo"), QStringList({"7", "9", "8", "10"}));
    form->ApplyDropFilterBtn->click();
    QCOMPARE(form->ApplyDropFilterBtn->text(), QStringLiteral("Apply Filter"));
    // Record 3 returns but the other states stay out, so dropping the filter has left the range in
    // force. Records with equal keys keep their physical order.
    QCOMPARE(ViewColumn(form.Data(), "CustNo"), QStringList({"7", "3", "9", "8", "10"}));
    QCOMPARE(Recorder().Errors(), QStringList());
  }

  // Without an expression every record counts as a match, so the find buttons act as plain
  // navigation and RecNo can be checked directly.
  void emptyExpressionStepsOverEveryRecord() {
    TStartedForm form;
    form->NextBtn->click();
    QCOMPARE(form.Data().RecNo(), 2);
    form->LastBtn->click();
    QCOMPARE(form.Data().RecNo(), 10);
    form->PriorBtn->click();
    QCOMPARE(form.Data().RecNo(), 9);
    form->FirstBtn->click();
    QCOMPARE(form.Data().RecNo(), 1);
    QVERIFY(Recorder().shown.empty());

    // CustNo runs from 1 to 10, so the range 100 to 200 holds nothing. First then gives the same
    // notice as for an expression without matches.
    ChooseIndex(*form, QStringLiteral("CustNo"));
    FillRange(*form, {"100"}, {"200"});
    form->SetRangeBtn->click();
    QCOMPARE(form.Data().RecordCount(), 0);
    QCOMPARE(form->StatusBar1->PanelText(3), QStringLiteral("0 of 0 records"));
    form->FirstBtn->click();
    QCOMPARE(Recorder().Messages(), QStringList("There are no matching records"));
  }

  // A step beyond either end leaves the cursor where it was, at 10 after the last match and at 7
  // before the first, and gives a notice rather than an error.
  void endsOfTheMatches() {
    TStartedForm form;
    ApplyExpression(*form, QStringLiteral("State = 'TX'"));
    form->LastBtn->click();
    form->NextBtn->click();
    QCOMPARE(CurrentCustNo(form.Data()), QStringLiteral("10"));
    form->FirstBtn->click();
    form->PriorBtn->click();
    QCOMPARE(CurrentCustNo(form.Data()), QStringLiteral("7"));
    QCOMPARE(Recorder().Messages(), QStringList({"No next record found", "No prior record found"}));
    QCOMPARE(TimingPanels(*form)[2], kOneTick);  // the failed step was still measured

    // No record has this state. First and Last both fail, and the cursor stays on 7, where the
    // earlier steps left it.
    ApplyExpression(*form, QStringLiteral("State = 'ZZ'"));
    // Drops the two notices already compared, so that the list below holds just those of the next
    // two clicks.
    Recorder().Clear();
    form->FirstBtn->click();
    form->LastBtn->click();
    QCOMPARE(Recorder().Messages(),
             QStringList({"There are no matching records", "There are no matching records"}));
    QCOMPARE(CurrentCustNo(form.Data()), QStringLiteral("7"));
  }

  // Each find button's notice follows EndTiming: the panels it is shown over already hold the
  // step's own measurement.
  void findNoticesFollowTheMeasurement_data() {
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("first");  // clicked before, to stand at one end of the matches
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("notice");
    const QString none = QStringLiteral("There are no matching records");
    // First and Last search from the ends, so these rows need no click beforehand and leave
    // `first` empty.
    QTest::newRow("First, no match") << "State = 'ZZ'"
                                     << ""
                                     << "FirstBtn" << none;
    QTest::newRow("Last, no match") << "State = 'ZZ'"
                                    << ""
                                    << "LastBtn" << none;
    QTest::newRow("Prior at the first match") << "State = 'TX'"
                                              << "FirstBtn"
                                              << "PriorBtn"
                                              << "No prior record found";
    QTest::newRow("Next at the last match") << "State = 'TX'"
                                            << "LastBtn"
                                            << "NextBtn"
                                            << "No next record found";
  }

  // The recorder keeps the panels as they stood when a notice was shown. The test compares that
  // copy with the panels after the click, and also requires them to differ from those before it.
  // Without the second check, a notice shown over an old measurement could pass.
  void findNoticesFollowTheMeasurement() {
    QFETCH(QString, expression);
    QFETCH(QString, first);
    QFETCH(QString, button);
    QFETCH(QString, notice);
    TStartedForm form;
    ApplyExpression(*form, expression);
    // The data rows hold object names, so renaming a button's object makes findChild return null
    // here.
    if (!first.isEmpty()) form->findChild<QPushButton*>(first)->click();
    const QStringList before = TimingPanels(*form);
    Recorder().Clear();
    form->findChild<QPushButton*>(button)->click();
    QCOMPARE(Recorder().Messages(), QStringList(notice));
    const QStringList measured = TimingPanels(*form);
    // Panel 2 reads a duration of 1 both times, so the difference has to come from panels 0 and 1.
    QVERIFY(measured != before);
    // Only the first three panels belong to the stopwatch; the fourth holds the record position.
    QCOMPARE(Recorder().shown.front().panels.mid(0, 3), measured);
  }

  // While filtering is on, a new expression is parsed as soon as it is applied. A failure gives
  // one error and keeps the former expression, its five records and the former timing.
  void badExpressionWhileFiltering() {
    TStartedForm form;
    ApplyExpression(*form, QStringLiteral("State = 'TX'"));
    form->ApplyDropFilterBtn->click();
    const QStringList panels = TimingPanels(*form);

    ApplyExpression(*form, QStringLiteral("State = "));
    QCOMPARE(Recorder().Errors().size(), 1);
    QCOMPARE(form.Data().Filter(), std::string("State = 'TX'"));
    QCOMPARE(form.Data().RecordCount(), 5);
    QCOMPARE(TimingPanels(*form), panels);
  }

  // With filtering off the parse waits until the switch. The error then leaves filtering off, with
  // the caption, the ten records and the timing unchanged.
  void badExpressionSwitchingOn() {
    TStartedForm form;
    ApplyExpression(*form, QStringLiteral("State = "));  // stored unparsed while off
    QCOMPARE(Recorder().Errors(), QStringList());
    const QStringList panels = TimingPanels(*form);

    form->ApplyDropFilterBtn->click();
    QCOMPARE(Recorder().Errors().size(), 1);
    QVERIFY(!form.Data().Filtered());
    QCOMPARE(form->ApplyDropFilterBtn->text(), QStringLiteral("Apply Filter"));
    QCOMPARE(form.Data().RecordCount(), 10);
    QCOMPARE(TimingPanels(*form), panels);
  }

  void badExpressionStepping_data() {
    QTest::addColumn<QString>("button");
    for (const char* button : {"FirstBtn", "PriorBtn", "NextBtn", "LastBtn"})
      QTest::newRow(button) << QString::fromLatin1(button);
  }

  // Stepping has to parse the stored expression even with filtering off. A parse failure is
  // reported as an error, not a notice, and unlike a step that finds nothing it leaves the timing
  // panels alone.
  void badExpressionStepping() {
    QFETCH(QString, button);
    TStartedForm form;
    ApplyExpression(*form, QStringLiteral("State = 'TX' and"));
    const QStringList panels = TimingPanels(*form);
    form->findChild<QPushButton*>(button)->click();
    QCOMPARE(Recorder().Errors().size(), 1);
    QCOMPARE(Recorder().Messages(), QStringList());
    QCOMPARE(TimingPanels(*form), panels);
  }

  void filterOptions_data() {
    QTest::addColumn<bool>("caseInsensitive");
    QTest::addColumn<bool>("noPartial");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QStringList>("view");
    // Record 2 is spelled smith in lower case, so an exact comparison leaves it out.
    QTest::newRow("exact") << false << false << "LastName = 'Smith'" << QStringList{"7", "1"};
    QTest::newRow("case counts") << false << false << "LastName = 'SMITH'" << QStringList{};
    QTest::newRow("case ignored") << true << false << "LastName = 'SMITH'"
                                  << QStringList{"7", "1", "2"};
    // The trailing star matches any ending, so Sm* finds Smith.
    QTest::newRow("partial") << false << false << "LastName = 'Sm*'" << QStringList{"7", "1"};
    QTest::newRow("partial, case ignored")
        << true << false << "LastName = 'sm*'" << QStringList{"7", "1", "2"};
    // With partial matching off the star is an ordinary character, and no name contains one.
    QTest::newRow("no partial") << false << true << "LastName = 'Sm*'" << QStringList{};
    // The brackets are needed because the field name contains a space.
    QTest::newRow("bracketed name")
        << false << false << "[Credit Limit] = 1000" << QStringList{"7", "4", "10"};
    QTest::newRow("equal to null") << false << false << "[Credit Limit] = null" << QStringList{"2"};
    // The null last name of record 6 matches blank text.
    QTest::newRow("blank text") << false << false << "LastName = ''" << QStringList{"6"};
    // upper() yields DALLAS and lower() yields jones, so neither side can equal its literal unless
    // case is ignored. Record 3 meets both conditions, record 4 only the second.
    QTest::newRow("mapped, case ignored")
        << true << false << "upper(City) = 'dallas' or lower(LastName) = 'JONES'"
        << QStringList{"3", "4"};
  }

  void filterOptions() {
    QFETCH(bool, caseInsensitive);
    QFETCH(bool, noPartial);
    QFETCH(QString, expression);
    QFETCH(QStringList, view);
    TStartedForm form;
    ApplyExpression(*form, expression);
    form->ApplyDropFilterBtn->click();
    // Ticked while filtering is on: the view is filtered again at once.
    if (caseInsensitive) form->CaseInsCheckBox->click();
    if (noPartial) form->NoPartialCheckBox->click();
    QCOMPARE(ViewColumn(form.Data(), "CustNo"), view);
    QCOMPARE(Recorder().Errors(), QStringList());
  }

  // Options ticked while the table is closed must be in force once it is opened again.
  void optionsTickedWhileClosed() {
    TStartedForm form;
    form->Close1->trigger();
    form->CaseInsCheckBox->click();
    form->NoPartialCheckBox->click();
    form->Open1->trigger();
    QCOMPARE(form.Data().FilterOptions(), TFilterOptions(foCaseInsensitive | foNoPartialCompare));

    form->NoPartialCheckBox->click();  // the other option stays
    QCOMPARE(form.Data().FilterOptions(), foCaseInsensitive);
    // Matching 7, 1 and 2 shows that the remaining option acts on the view and is not merely
    // stored.
    ApplyExpression(*form, QStringLiteral("LastName = 'SMITH'"));
    form->ApplyDropFilterBtn->click();
    QCOMPARE(ViewColumn(form.Data(), "CustNo"), QStringList({"7", "1", "2"}));
    QCOMPARE(Recorder().Errors(), QStringList());
  }

  // Panel 3 has to follow every way of moving: the navigator, a click in the grid, the find
  // buttons and changes to the view itself.
  void recordPositionFollowsTheCursor() {
    TStartedForm form;
    QCOMPARE(form->StatusBar1->PanelText(3), QStringLiteral("1 of 10 records"));
    form->DBNavigator1->ButtonOf(TDBNavigator::nbNext)->click();
    QCOMPARE(form->StatusBar1->PanelText(3), QStringLiteral("2 of 10 records"));
    form->DBNavigator1->ButtonOf(TDBNavigator::nbLast)->click();
    QCOMPARE(form->StatusBar1->PanelText(3), QStringLiteral("10 of 10 records"));
    // Model rows count from 0 and records from 1, so row 4 is record 5.
    form->DBGrid1->setCurrentIndex(form->DBGrid1->model()->index(4, 0));
    QCOMPARE(form->StatusBar1->PanelText(3), QStringLiteral("5 of 10 records"));
    QCOMPARE(TimingPanels(*form), QStringList({"", "", ""}));  // not timed

    ApplyExpression(*form, QStringLiteral("State = 'TX'"));
    // The cursor stood on CustNo 5, in Colorado, which the filter removes; the position becomes
    // the first of the five matches.
    form->ApplyDropFilterBtn->click();
    QCOMPARE(form->StatusBar1->PanelText(3), QStringLiteral("1 of 5 records"));
    form->LastBtn->click();
    QCOMPARE(form->StatusBar1->PanelText(3), QStringLiteral("5 of 5 records"));
    // An empty view has no current record to count.
    ApplyExpression(*form, QStringLiteral("State = 'ZZ'"));
    QCOMPARE(form->StatusBar1->PanelText(3), QStringLiteral("0 of 0 records"));
    // A record being inserted counts at once, before it is posted and although it does not match
    // the filter. Cancel takes it out again.
    form->DBNavigator1->ButtonOf(TDBNavigator::nbInsert)->click();
    QCOMPARE(form->StatusBar1->PanelText(3), QStringLiteral("1 of 1 records"));
    form->DBNavigator1->ButtonOf(TDBNavigator::nbCancel)->click();
    QCOMPARE(form->StatusBar1->PanelText(3), QStringLiteral("0 of 0 records"));
  }
};

// Returns Qt Test's result, which is zero when no test failed.
int RunFiltersTests(int argc, char** argv) {
  FiltersTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "FiltersTest.moc"
