// Ranges: Set Range and Apply Range from the range grid, Cancel Range and Clear Grid.
#include <QApplication>
#include <QCheckBox>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include "FormFixture.h"
#include "StringGrid.h"
#include "Suites.h"

namespace {

// What TimingPanels gives when nothing has been measured: three blank texts, the duration last.
const QStringList kUntimed{"", "", ""};
// Compared with the third timing panel after a range succeeds. The comparison is exact, so it
// relies on the form's ticks advancing by one for each measurement and not on real time.
const QString kOneTick = QStringLiteral("Duration (in milliseconds): 1");
// One field more than Set Range accepts, but still allowed for Apply Range. kSixValues holds a
// value for each field in the same order.
const QString kSixFields = QStringLiteral("State;City;LastName;FirstName;CustNo;JoinDate");
// Used as both start and end, these values select a single record, customer 7. The number and the
// date are text here, as in the grid, and the buttons convert them.
const QStringList kSixValues{"TX", "Austin", "Smith", "Anna", "7", "2003-07-15"};

// Any text other than "set" gives Apply Range, so a misspelt button name in a data row would
// quietly test the wrong button.
QPushButton* RangeButton(const TForm1& form, const QString& button) {
  return button == "set" ? form.SetRangeBtn : form.ApplyRangeBtn;
}

}  // namespace

// Most tests here choose an index, fill the grid, press a button and then compare the CustNo
// column of the view, which shows both which records are in the range and their order. Each test
// starts its own form, so ranges and settings on the controls do not carry over.
class RangesTest : public QObject {
  Q_OBJECT

 private slots:
  void noIndex_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("Set Range") << "set";
    QTest::newRow("Apply Range") << "apply";
  }

  void noIndex() {
    QFETCH(QString, button);
    TStartedForm form;
    // The grid has values, so the notice can come only from the missing index and not from an
    // empty grid.
    FillRange(*form, {"1"}, {"5"});
    RangeButton(*form, button)->click();
    QCOMPARE(Recorder().Messages(),
             QStringList("Set index field names before trying to set a range"));
    QCOMPARE(Recorder().Errors(), QStringList());
    // A refused range must leave the whole table in view, with no timing shown and nothing to
    // cancel.
    QCOMPARE(form.Data().RecordCount(), 10);
    QCOMPARE(TimingPanels(*form), kUntimed);
    QVERIFY(!form->CancelRangeBtn->isEnabled());
  }

  // A row counts when either of its two cells is filled, and the count stops at the first row with
  // both blank. With "TX", "" and "Smith" as start values it is 1, since row 2 ends it before
  // "Smith" is reached.
  void countRangeRows_data() {
    QTest::addColumn<QStringList>("starts");
    QTest::addColumn<QStringList>("ends");
    QTest::addColumn<int>("rows");
    QTest::newRow("empty grid") << QStringList{} << QStringList{} << 0;
    QTest::newRow("one start value") << QStringList{"TX"} << QStringList{} << 1;
    QTest::newRow("the longer column counts")
        << QStringList{"TX"} << QStringList{"TX", "Austin"} << 2;
    QTest::newRow("a blank row ends the count")
        << QStringList{"TX", "", "Smith"} << QStringList{} << 1;
    QTest::newRow("spaces count as filled") << QStringList{" "} << QStringList{} << 1;
    // All three rows are filled, so no blank row ends the count and it has to stop at the end of
    // the grid.
    QTest::newRow("down to the last row")
        << QStringList{"TX", "Austin", "Smith"} << QStringList{"TX"} << 3;
  }

  void countRangeRows() {
    QFETCH(QStringList, starts);
    QFETCH(QStringList, ends);
    QFETCH(int, rows);
    TStartedForm form;
    // Three index fields give the grid three value rows, enough for the longest list above.
    ChooseIndex(*form, QStringLiteral("State;City;LastName"));
    FillRange(*form, starts, ends);
    QCOMPARE(form->CountRangeRows(), rows);
  }

  // `view` lists the CustNo values of the range in index order; with `error` set, the range is
  // refused with that error box instead.
  void range_data() {
    QTest::addColumn<QString>("index");
    QTest::addColumn<QStringList>("starts");
    QTest::addColumn<QStringList>("ends");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("exclusive");
    QTest::addColumn<QStringList>("view");
    QTest::addColumn<QString>("error");
    const QStringList none;
    // The cases in this loop must come out the same for both buttons; those after it pin where the
    // two differ.
    for (const char* button : {"set", "apply"}) {
      const QString which = QString::fromLatin1(button);
      // Both ends belong to the range. The view is in LastName order, which is why customer 1
      // comes last.
      QTest::addRow("%s: text field", button)
          << "LastName" << QStringList{"Jones"} << QStringList{"Smith"} << which << false
          << QStringList{"3", "4", "7", "1"} << "";
      QTest::addRow("%s: inclusive", button)
          << "CustNo" << QStringList{"3"} << QStringList{"7"} << which << false
          << QStringList{"3", "4", "5", "6", "7"} << "";
      // The same bounds as the row before, but the check box drops both ends: 3 to 7 becomes 4 to
      // 6.
      QTest::addRow("%s: key exclusive", button)
          << "CustNo" << QStringList{"3"} << QStringList{"7"} << which << true
          << QStringList{"4", "5", "6"} << "";
      // The missing end value is empty, and empty orders before every value.
      QTest::addRow("%s: text end value missing", button)
          << "State;City" << QStringList{"CO", "Denver"} << QStringList{"TX"} << which << false
          << QStringList{"5", "2", "1", "4", "6"} << "";
    }
    // "Jones " with its space orders after "Jones", so customers 3 and 4 drop out of the four that
    // the plain value gives.
    QTest::newRow("set: trailing space kept")
        << "LastName" << QStringList{"Jones "} << QStringList{"Smith"} << "set" << false
        << QStringList{"7", "1"} << "";
    QTest::newRow("apply: trailing space trimmed")
        << "LastName" << QStringList{"Jones "} << QStringList{"Smith"} << "apply" << false
        << QStringList{"3", "4", "7", "1"} << "";
    // Set Range bounds the given fields only; Apply Range every index field, City left empty.
    QTest::newRow("set: first fields only")
        << "State;City" << QStringList{"TX"} << QStringList{"TX"} << "set" << false
        << QStringList{"7", "9", "8", "10", "3"} << "";
    // Both bounds become TX with an empty city, which no record has. The view is empty, yet the
    // range counts as set: no error, a timing, and Cancel Range on.
    QTest::newRow("apply: every index field")
        << "State;City" << QStringList{"TX"} << QStringList{"TX"} << "apply" << false << none << "";
    // The blank end number orders before the real ones, so customers 3, 7, 8, 9 and 10 in TX stay
    // out. Customer 2 is out as well, being below the start value 3 within CO.
    QTest::newRow("set: numeric end value missing")
        << "State;CustNo" << QStringList{"CO", "3"} << QStringList{"TX"} << "set" << false
        << QStringList{"5", "1", "4", "6"} << "";
    // Apply Range writes every bound as text, and a blank text is no integer, so the input that
    // Set Range accepts is refused here.
    QTest::newRow("apply: numeric end value missing")
        << "State;CustNo" << QStringList{"CO", "3"} << QStringList{"TX"} << "apply" << false << none
        << "Invalid value for field 'CustNo'";
    // A missing end does not leave the range open: the blank date orders before the start date, so
    // nothing lies between the two.
    QTest::newRow("set: date end value missing")
        << "JoinDate" << QStringList{"2001-01-01"} << none << "set" << false << none << "";
    QTest::newRow("apply: date end value missing")
        << "JoinDate" << QStringList{"2001-01-01"} << none << "apply" << false << none
        << "Invalid value for field 'JoinDate'";
    // Set Range's own conversion names the rejected text, whereas Apply Range's refusals above
    // name just the field.
    QTest::newRow("set: not an integer")
        << "CustNo" << QStringList{"abc"} << QStringList{"7"} << "set" << false << none
        << "'abc' is not a valid integer value for field 'CustNo'";
    QTest::newRow("apply: six fields")
        << kSixFields << kSixValues << kSixValues << "apply" << false << QStringList{"7"} << "";
  }

  // An empty `error` means that the range must succeed. An empty `view` does not mean failure, as
  // several rows expect a valid range without records.
  void range() {
    QFETCH(QString, index);
    QFETCH(QStringList, starts);
    QFETCH(QStringList, ends);
    QFETCH(QString, button);
    QFETCH(bool, exclusive);
    QFETCH(QStringList, view);
    QFETCH(QString, error);
    TStartedForm form;
    ChooseIndex(*form, index);
    FillRange(*form, starts, ends);
    if (exclusive) form->KeyExclusiveCheckBox->click();
    QCOMPARE(form->KeyExclusiveCheckBox->isChecked(), exclusive);
    // Discards whatever the preparation recorded, so the boxes checked below come from the range
    // button alone.
    Recorder().Clear();

    RangeButton(*form, button)->click();
    QCOMPARE(Recorder().Messages(), QStringList());
    if (error.isEmpty()) {
      QCOMPARE(Recorder().Errors(), QStringList());
      QCOMPARE(ViewColumn(form.Data(), "CustNo"), view);
      QCOMPARE(TimingPanels(*form)[2], kOneTick);
      QVERIFY(form->CancelRangeBtn->isEnabled());
    } else {
      QCOMPARE(Recorder().Errors(), QStringList(error));
      // A refused range shows no timing at all, not even a start tick, and leaves Cancel Range
      // off.
      QCOMPARE(TimingPanels(*form), kUntimed);
      QVERIFY(!form->CancelRangeBtn->isEnabled());
    }
  }
  // Dates in the range grid as the desktop writes them, or in ISO, under two locales.
  void datesAsTheDesktopWritesThem_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("error");  // empty: the range holds CustNo 3, 6 and 2
    for (const char* button : {"set", "apply"}) {
      // Builds one row for the current button; leaving out `error` means that the dates are
      // accepted.
      const auto row = [button](const char* name, const char* locale, const char* start,
                                const char* end, const QString& error = {}) {
        QTest::addRow("%s, %s", button, name)
            << QString(locale) << QString(start) << QString(end) << QString(button) << error;
      };
      row("en_US", "en_US", "1/1/2001", "12/31/2002");
      row("en_US, ISO start", "en_US", "2001-01-01", "12/31/2002");
      row("de_DE", "de_DE", "01.01.2001", "31.12.2002");
      row("de_DE, ISO end", "de_DE", "1.1.2001", "2002-12-31");
      // The one refused form: read by the German pattern, 12/31/2002 is no date, and it is not ISO
      // either. Each button reports this in its own words.
      row("de_DE, US form", "de_DE", "01.01.2001", "12/31/2002",
          QString(button) == "set" ? "'12/31/2002' is not a valid date value for field 'JoinDate'"
                                   : "Invalid value for field 'JoinDate'");
    }
  }

  void datesAsTheDesktopWritesThem() {
    QFETCH(QString, locale);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, button);
    QFETCH(QString, error);
    // The default locale is global to the process and is picked up by QLocale objects created
    // after this call, so it is set before the form is built.
    QLocale::setDefault(QLocale(locale));
    TStartedForm form;
    ChooseIndex(*form, QStringLiteral("JoinDate"));
    FillRange(*form, {start}, {end});
    Recorder().Clear();
    RangeButton(*form, button)->click();
    // Put back before the first check, because a failed QCOMPARE returns at once and would leave
    // the tests that follow running under the wrong locale.
    QLocale::setDefault(QLocale("en_US"));
    if (!error.isEmpty()) {
      QCOMPARE(Recorder().Errors(), QStringList(error));
      QCOMPARE(form.Data().RecordCount(), 10);
      return;
    }
    QCOMPARE(Recorder().Errors(), QStringList());
    // The records come in date order, not by customer number.
    QCOMPARE(ViewColumn(form.Data(), "CustNo"), QStringList({"3", "6", "2"}));
  }

  // Numbers in the range grid with the desktop's decimal separator or '.', under two locales; a
  // separator the desktop does not read as decimal is refused by each button's conversion.
  void numbersAsTheDesktopWritesThem_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("error");  // empty: the range holds CustNo 2, 3 and 4
    for (const char* button : {"set", "apply"}) {
      // The expected error follows from the button: Set Range quotes the typed text, Apply Range
      // names the field alone.
      const auto row = [button](const char* name, const char* locale, const char* start,
                                bool refused = false) {
        const QString error =
            !refused ? QString()
            : QString(button) == "set"
                ? "'" + QString(start) + "' is not a valid float value for field 'Balance'"
                : QStringLiteral("Invalid value for field 'Balance'");
        QTest::addRow("%s, %s", button, name)
            << QString(locale) << QString(start) << QString(button) << error;
      };
      row("en_US", "en_US", "10.25");
      // A group separator is refused and not guessed at: "1,000" could be meant as 1000 or as 1,
      // which would give different ranges. The same goes for "1.000" under de_DE.
      row("en_US, no group separator", "en_US", "1,000", true);
      row("de_DE", "de_DE", "10,25");
      row("de_DE, '.' read too", "de_DE", "10.25");
      row("de_DE, a '.' that may group", "de_DE", "1.000", true);
    }
  }

  void numbersAsTheDesktopWritesThem() {
    QFETCH(QString, locale);
    QFETCH(QString, start);
    QFETCH(QString, button);
    QFETCH(QString, error);
    // Has its own small table because the case needs a float field. Customers 1 to 5 get rising
    // balances, so the Balance order and the CustNo order agree.
    TTableRows table{{{"CustNo", TFieldType::ftInteger}, {"Balance", TFieldType::ftFloat}}, {}};
    // The size is read before the row is added, so the first customer is 0 + 1 = 1.
    for (const double balance : {0.5, 10.25, 100.5, 1000.0, 1500.75})
      table.rows.push_back({static_cast<int>(table.rows.size()) + 1, balance});
    QLocale::setDefault(QLocale(locale));
    TStartedForm form(table);
    ChooseIndex(*form, QStringLiteral("Balance"));
    // From 10.25 to 1000 with both ends included takes in 10.25, 100.5 and 1000, which are
    // customers 2, 3 and 4. 0.5 and 1500.75 fall outside.
    FillRange(*form, {start}, {"1000"});
    Recorder().Clear();
    RangeButton(*form, button)->click();
    QLocale::setDefault(QLocale("en_US"));
    QCOMPARE(Recorder().Errors(), error.isEmpty() ? QStringList() : QStringList(error));
    QCOMPARE(ViewColumn(form.Data(), "CustNo"), error.isEmpty()
                                                    ? QStringList({"2", "3", "4"})
                                                    : QStringList({"1", "2", "3", "4", "5"}));
  }

  // A bound refused while Apply Range writes it stays being edited until the next step that
  // needs browsing; that step and the next range still work.
  void refusedBoundThenNextSteps() {
    TStartedForm form;
    ChooseIndex(*form, QStringLiteral("State;CustNo"));
    // "x" is no integer, so Apply Range fails on the second start value, after the bound has
    // already been opened for editing.
    FillRange(*form, {"CO", "x"}, {"TX"});
    form->ApplyRangeBtn->click();
    QCOMPARE(Recorder().Errors(), QStringList("Invalid value for field 'CustNo'"));
    QCOMPARE(form.Data().State(), TDataSetState::dsSetKey);
    QCOMPARE(TimingPanels(*form), kUntimed);

    // Last needs browsing, so it ends the edit. Record 10 shows that the whole table is still in
    // view and no half-written range took hold.
    form->LastBtn->click();
    QCOMPARE(form.Data().State(), TDataSetState::dsBrowse);
    QCOMPARE(form.Data().RecNo(), 10);
    // Column 1, row 2 is the start value of CustNo; it replaces the "x" and makes the range a
    // valid one for Set Range.
    form->StringGrid1->SetCell(1, 2, "3");
    form->SetRangeBtn->click();
    QCOMPARE(ViewColumn(form.Data(), "CustNo"), QStringList({"5", "1", "4", "6"}));
    QVERIFY(form->CancelRangeBtn->isEnabled());
    // The recorder was not cleared, so one error still means that just the first attempt failed.
    QCOMPARE(Recorder().Errors().size(), 1);
  }

  // The same grid goes through both buttons in turn, which shows that the limit belongs to Set
  // Range and that its refusal does not get in the way of Apply Range.
  void sixFieldsOnlyByApplyRange() {
    TStartedForm form;
    ChooseIndex(*form, kSixFields);
    FillRange(*form, kSixValues, kSixValues);
    form->SetRangeBtn->click();
    QCOMPARE(Recorder().Messages(),
             QStringList("This example project limited to a maximum of 5 fields in a range"));
    QCOMPARE(form.Data().RecordCount(), 10);
    QCOMPARE(TimingPanels(*form), kUntimed);
    QVERIFY(!form->CancelRangeBtn->isEnabled());

    form->ApplyRangeBtn->click();
    QCOMPARE(ViewColumn(form.Data(), "CustNo"), QStringList{"7"});
    QVERIFY(form->CancelRangeBtn->isEnabled());
  }

  // The upper edge of Set Range's limit: the first five of the six values pass, and they are
  // enough to single out customer 7.
  void setRangeTakesFiveFields() {
    TStartedForm form;
    ChooseIndex(*form, QStringLiteral("State;City;LastName;FirstName;CustNo"));
    FillRange(*form, kSixValues.mid(0, 5), kSixValues.mid(0, 5));
    form->SetRangeBtn->click();
    QCOMPARE(Recorder().Messages(), QStringList());
    QCOMPARE(Recorder().Errors(), QStringList());
    QCOMPARE(ViewColumn(form.Data(), "CustNo"), QStringList{"7"});
    QCOMPARE(TimingPanels(*form)[2], kOneTick);
    QVERIFY(form->CancelRangeBtn->isEnabled());
  }

  // The range buttons' notices stop before any timing: the panels they are shown over are the
  // ones the click leaves, untouched.
  void rangeNoticesComeUntimed_data() {
    QTest::addColumn<QString>("index");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("notice");
    const QString noIndex = QStringLiteral("Set index field names before trying to set a range");
    QTest::newRow("Set Range, no index") << "" << QStringList{"1"} << "set" << noIndex;
    QTest::newRow("Apply Range, no index") << "" << QStringList{"1"} << "apply" << noIndex;
    QTest::newRow("Set Range, empty grid") << "CustNo" << QStringList{} << "set"
                                           << "Enter a range";
    QTest::newRow("Apply Range, empty grid") << "CustNo" << QStringList{} << "apply"
                                             << "Enter a range";
    QTest::newRow("Set Range, six fields")
        << kSixFields << kSixValues << "set"
        << "This example project limited to a maximum of 5 fields in a range";
  }

  void rangeNoticesComeUntimed() {
    QFETCH(QString, index);
    QFETCH(QStringList, values);
    QFETCH(QString, button);
    QFETCH(QString, notice);
    TStartedForm form;
    // An empty `index` stands for choosing none, so ChooseIndex is not called at all.
    if (!index.isEmpty()) ChooseIndex(*form, index);
    FillRange(*form, values, values);
    form->NextBtn->click();  // a measurement on the panels, which the notice must leave alone
    const QStringList before = TimingPanels(*form);
    Recorder().Clear();
    RangeButton(*form, button)->click();
    QCOMPARE(Recorder().Messages(), QStringList(notice));
    // Looks at the panels as they were while the notice was up; the next check looks at them after
    // the click. mid(0, 3) leaves out the record count, which TimingPanels does not include.
    QCOMPARE(Recorder().shown.front().panels.mid(0, 3), before);
    QCOMPARE(TimingPanels(*form), before);
  }

  void enterRangeKeepsRangeInForce() {
    TStartedForm form;
    ChooseIndex(*form, QStringLiteral("LastName"));
    FillRange(*form, {"Jones"}, {"Smith"});
    form->SetRangeBtn->click();
    form->ClearGridBtn->click();  // the values go, the range stays
    // Still the four records from Jones to Smith: emptying the grid does not touch the range.
    QCOMPARE(form.Data().RecordCount(), 4);
    const QStringList panels = TimingPanels(*form);
    Recorder().Clear();

    form->SetRangeBtn->click();
    form->ApplyRangeBtn->click();
    // Each button gives its notice once and does nothing else, so the range, its count and its
    // timing are the same afterwards.
    QCOMPARE(Recorder().Messages(), QStringList({"Enter a range", "Enter a range"}));
    QVERIFY(form->CancelRangeBtn->isEnabled());
    QCOMPARE(form.Data().RecordCount(), 4);
    QCOMPARE(TimingPanels(*form), panels);
  }

  void cancelRangeKeepsCurrentRecord() {
    TStartedForm form;
    ChooseIndex(*form, QStringLiteral("LastName"));
    FillRange(*form, {"Jones"}, {"Smith"});
    form->SetRangeBtn->click();
    QCOMPARE(form.Data().RecNo(), 1);
    // Moves off the first record, so that a cancel which simply went to the top would be noticed.
    // The range runs 3, 4, 7, 1, which makes the second record customer 4.
    form.Data().SetRecNo(2);
    QCOMPARE(CurrentCustNo(form.Data()), QStringLiteral("4"));

    form->CancelRangeBtn->click();
    QVERIFY(!form->CancelRangeBtn->isEnabled());
    QCOMPARE(form.Data().RecordCount(), 10);
    QCOMPARE(CurrentCustNo(form.Data()), QStringLiteral("4"));
    // The same record under a new number: with the range gone, five records order before customer
    // 3, so customer 4 goes from place 2 to place 7.
    QCOMPARE(form.Data().RecNo(), 7);
    QCOMPARE(Recorder().Errors(), QStringList());
  }

  void newIndexLiftsRange() {
    TStartedForm form;
    ChooseIndex(*form, QStringLiteral("LastName"));
    FillRange(*form, {"Jones"}, {"Smith"});
    form->ApplyRangeBtn->click();
    QCOMPARE(form.Data().RecordCount(), 4);

    ChooseIndex(*form, QStringLiteral("CustNo"));
    QCOMPARE(ViewColumn(form.Data(), "CustNo"),
             QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    // Choosing an index removes the range but does not touch the button. Pressing it then has no
    // range to lift, and must still turn itself off without an error.
    QVERIFY(form->CancelRangeBtn->isEnabled());
    form->CancelRangeBtn->click();
    QVERIFY(!form->CancelRangeBtn->isEnabled());
    QCOMPARE(form.Data().RecordCount(), 10);
    QCOMPARE(Recorder().Errors(), QStringList());
  }

  void typedValuesReachTheRange() {
    TStartedForm form;
    form->show();
    // Keystrokes go to the widget with the focus, and there is none until the window is active.
    QVERIFY(QTest::qWaitForWindowActive(form.form.get()));
    ChooseIndex(*form, QStringLiteral("State"));
    form->StringGrid1->setFocus();
    form->StringGrid1->SetCurrentCell(1, 1);
    // focusWidget() is asked again for each step, because the focus can pass to a cell's editor
    // and from one cell to the next. Tab goes from the start cell to the end cell of the same row.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("MA"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("OR"));
    // Still in the cell's editor: pressing the button ends the edit first.
    QTest::mouseClick(form->SetRangeBtn, Qt::LeftButton);
    QCOMPARE(ViewColumn(form.Data(), "CustNo"), QStringList({"1", "4", "6"}));
  }

  void clearGridKeepsNamesAndCurrentCell() {
    TStartedForm form;
    ChooseIndex(*form, QStringLiteral("State;City"));
    FillRange(*form, {"CO", "Denver"}, {"TX", "Austin"});
    // Picks a cell other than the grid's first value cell, so that a clear which reset the
    // position would show up below.
    form->StringGrid1->SetCurrentCell(2, 2);
    form->ClearGridBtn->click();
    QCOMPARE(GridNames(*form), QStringList({"State", "City"}));
    QCOMPARE(form->StringGrid1->Cell(0, 0), QStringLiteral("Field Name"));
    QCOMPARE(form->CountRangeRows(), 0);
    QCOMPARE(form->StringGrid1->Col(), 2);
    QCOMPARE(form->StringGrid1->Row(), 2);
  }
};

// Returns the number of failed tests, 0 when all pass. As with the other suites that build forms,
// a QApplication must already exist.
int RunRangesTests(int argc, char** argv) {
  RangesTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "RangesTest.moc"
