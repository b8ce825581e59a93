// Choosing the index: the dialog's answer tidied, checked, applied and listed in the range grid.
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "FormFixture.h"
#include "StringGrid.h"
#include "Suites.h"

namespace {

// Feeds answers to the index dialog of a started form and checks what each one leaves in the
// read-only edit, the dataset's index, the name column of the range grid and the typed range
// values. The tests first put the form in a known state, then let the recording dialogs stand in
// for the user, and read the results back from the form and the recorder. Three outcomes are told
// apart: an accepted list, one stopped by the window's own check, and one the dataset refuses
// afterwards. The last test follows the index into the order of the records.
const QString kBadField =
    QStringLiteral("IndexFieldNames contains at least one invalid field name.");

// Looks at the first value row only: row 0 holds the headings and column 0 the field names, so
// columns 1 and 2 of row 1 are the start and end value. That is enough for callers that fill a
// single row. The result is false as soon as either cell has text, so its negation does not prove
// that both values survived.
bool RangeValuesCleared(const TForm1& form) {
  return form.StringGrid1->Cell(1, 1).isEmpty() && form.StringGrid1->Cell(2, 1).isEmpty();
}

}  // namespace

// Qt Test finds the private slots through the meta-object and runs a slot once per row of the slot
// with the same name plus "_data". Because the class is defined in a .cpp file, its moc output has
// to be included at the end of this file.
class IndexSelectionTest : public QObject {
  Q_OBJECT

 private slots:
  void dialog() {
    TStartedForm form;
    ChooseIndex(*form, QStringLiteral("State"));
    // A single recorded box also rules out an error box after the answer.
    QCOMPARE(Recorder().shown.size(), size_t{1});
    const TRecordingDialogs::Shown& asked = Recorder().shown[0];
    QCOMPARE(asked.kind, TRecordingDialogs::Shown::Input);
    QCOMPARE(asked.caption, QStringLiteral("Enter index field(s) [ex: field1;field2]"));
    QCOMPARE(asked.text, QStringLiteral("Index on"));
  }

  // Each answer is given with "City" chosen and a range typed beside it. `error` is "" for none,
  // "bad" for the window's own check, "refused" for the dataset's refusal of a checked list.
  void answer_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("index");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("error");
    const QStringList city{"City"};
    QTest::newRow("two fields") << "State;City"
                                << "State;City"
                                << "State;City" << QStringList{"State", "City"} << "";
    QTest::newRow("spaces around ;") << "State ; City"
                                     << "State;City"
                                     << "State;City" << QStringList{"State", "City"} << "";
    QTest::newRow("runs of spaces around ;") << "State  ;   City"
                                             << "State;City"
                                             << "State;City" << QStringList{"State", "City"} << "";
    QTest::newRow("other case, passed as typed")
        << "state;CITY"
        << "state;CITY"
        << "state;CITY" << QStringList{"state", "CITY"} << "";
    QTest::newRow("three fields") << "State;City;LastName"
                                  << "State;City;LastName"
                                  << "State;City;LastName"
                                  << QStringList{"State", "City", "LastName"} << "";
    // An empty answer is accepted and removes the index. The grid keeps one value row with a blank
    // name, hence a list of one empty string and not an empty list.
    QTest::newRow("cleared") << ""
                             << ""
                             << "" << QStringList{""} << "";
    // The window's own check stops the whole list, so even the valid "State" is not taken and the
    // edit, index and grid all stay at "City".
    QTest::newRow("trailing ;") << "State;"
                                << "City"
                                << "City" << city << "bad";
    QTest::newRow("no such field") << "State;Zip"
                                   << "City"
                                   << "City" << city << "bad";
    QTest::newRow("unquoted name with a space") << "Credit Limit"
                                                << "City"
                                                << "City" << city << "bad";
    // This list passes the window's check and is written to the edit before the dataset refuses
    // it. Edit and index therefore differ afterwards: the edit shows the new text while the index,
    // and the names in the grid, are still "City".
    QTest::newRow("quoted name") << "\"Credit Limit\""
                                 << "\"Credit Limit\""
                                 << "City" << city << "refused";
    QTest::newRow("names separated by a space") << "State City"
                                                << "State City"
                                                << "City" << city << "refused";
  }

  void answer() {
    QFETCH(QString, answer);
    QFETCH(QString, edit);
    QFETCH(QString, index);
    QFETCH(QStringList, names);
    QFETCH(QString, error);
    TStartedForm form;
    // Starting from "City" with values in the grid makes a rejected answer distinguishable from
    // one that cleared everything.
    ChooseIndex(*form, QStringLiteral("City"));
    FillRange(*form, {"Austin"}, {"Denver"});
    // Drops what the setup recorded, so the error checks below see only the boxes raised by the
    // answer under test.
    Recorder().Clear();

    ChooseIndex(*form, answer);
    QCOMPARE(form->IndexFieldNamesEdit->text(), edit);
    QVERIFY(form->IndexFieldNamesEdit->isReadOnly());
    QCOMPARE(QString::fromStdString(form.Data().IndexFieldNames()), index);
    QCOMPARE(GridNames(*form), names);
    const QStringList errors = Recorder().Errors();
    if (error.isEmpty()) {
      QCOMPARE(errors, QStringList());
      QVERIFY(RangeValuesCleared(*form));
    } else if (error == "bad") {
      QCOMPARE(errors, QStringList(kBadField));
      // The check comes before anything is changed, so the typed range outlives a bad answer.
      QVERIFY(!RangeValuesCleared(*form));
    } else {
      QCOMPARE(errors.size(), 1);
      // The dataset's wording is left open here; it only has to differ from the window's own
      // message.
      QVERIFY(errors[0] != kBadField);
      QVERIFY(RangeValuesCleared(*form));  // the click went on after the error box
    }
  }

  void unchangedAnswer_data() {
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("answer");
    QTest::newRow("the same list") << true << "City";
    // The cancelled dialog carries "State", a valid list that would be applied if the ok flag were
    // ignored.
    QTest::newRow("cancel") << false << "State";
  }

  void unchangedAnswer() {
    QFETCH(bool, ok);
    QFETCH(QString, answer);
    TStartedForm form;
    ChooseIndex(*form, QStringLiteral("City"));
    FillRange(*form, {"Austin"}, {"Denver"});
    // Record 4 is neither the first nor the position a fresh index would start from, so a needless
    // reapplying of the index that moved the cursor would show up in the checks below.
    form.Data().SetRecNo(4);
    const QString current = CurrentCustNo(form.Data());
    const QStringList view = ViewColumn(form.Data(), "CustNo");
    // The spy is attached after the setup, so it counts only changes of the edit caused by the
    // click on the button.
    QSignalSpy changes(form->IndexFieldNamesEdit, &QLineEdit::textChanged);
    Recorder().Clear();

    // The answer must be queued before the click, because the dialog is opened and answered while
    // the click is being handled.
    Recorder().QueueInput(ok, answer);
    form->SelectIndexBtn->click();
    QCOMPARE(changes.count(), 0);
    QCOMPARE(form->IndexFieldNamesEdit->text(), QStringLiteral("City"));
    QCOMPARE(form.Data().RecNo(), 4);
    QCOMPARE(CurrentCustNo(form.Data()), current);
    QCOMPARE(ViewColumn(form.Data(), "CustNo"), view);
    QVERIFY(!RangeValuesCleared(*form));
    QCOMPARE(Recorder().Errors(), QStringList());
  }

  void indexOrdersViewAndSizesGrid() {
    TStartedForm form;
    // Without an index the records come in the table's own order. The same list is expected again
    // once the index has been cleared.
    const QStringList natural{"7", "3", "9", "1", "5", "2", "8", "4", "6", "10"};
    QCOMPARE(ViewColumn(form.Data(), "CustNo"), natural);

    ChooseIndex(*form, QStringLiteral("State;City;LastName"));
    QCOMPARE(ViewColumn(form.Data(), "CustNo"),
             QStringList({"5", "2", "4", "1", "6", "10", "9", "8", "7", "3"}));
    // One heading row plus a row per index field: three fields give 4 rows, one field gives 2.
    QCOMPARE(form->StringGrid1->RowCount(), 4);

    ChooseIndex(*form, QStringLiteral("City"));
    QCOMPARE(form->StringGrid1->RowCount(), 2);
    QCOMPARE(GridNames(*form), QStringList{"City"});

    ChooseIndex(*form, QString());
    QCOMPARE(ViewColumn(form.Data(), "CustNo"), natural);
    // Clearing the index does not shrink the grid to its heading; one unnamed value row remains.
    QCOMPARE(form->StringGrid1->RowCount(), 2);
    QCOMPARE(GridNames(*form), QStringList{""});
    QCOMPARE(Recorder().Errors(), QStringList());
  }
};

// Returns the result of qExec, which is 0 when everything passed; main adds it to the results of
// the other suites.
int RunIndexSelectionTests(int argc, char** argv) {
  IndexSelectionTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "IndexSelectionTest.moc"
