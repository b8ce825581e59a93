// Ollivane's timed ranges, filters and finds in the record that View > Timings shows: one row per
// operation, with its caption, input, outcome and how the engine went about it. Records refer
// to the table described in FormFixture.h; its ten records hold two in CO and two in MA.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "FormFixture.h"
#include "Suites.h"

namespace {

const TTimedOperation& LastRow(const TForm1& form) { return form.Timings.Operations().back(); }

void ApplyExpression(TForm1& form, const QString& expression) {
  form.FilterExpressionEdit->setText(expression);
  form.ApplyFilterExpressionBtn->click();
}

}  // namespace

class TimingsTest : public QObject {
  Q_OBJECT

 private slots:
  void aRangeAndAFilterOfTheSameRecordsSideBySide() {
    TStartedForm form;
    ChooseIndex(*form, "State;City");
    FillRange(*form, {"CO"}, {"MA"});
    form->SetRangeBtn->click();
    QCOMPARE(LastRow(*form).operation, QString("Set Range"));
    QCOMPARE(LastRow(*form).input, QString("index State;City from \"CO\" to \"MA\""));
    QCOMPARE(LastRow(*form).outcome, QString("1 of 4 records"));
    QCOMPARE(LastRow(*form).how, QString("range: both bounds placed by State's code, 4 records"));
    // Apply Range bounds every index field: an empty City in the upper bound admits only empty.
    form->ApplyRangeBtn->click();
    QCOMPARE(LastRow(*form).operation, QString("Apply Range"));
    QCOMPARE(
        LastRow(*form).how,
        QString(
            "range: both bounds placed by State's code and a binary search in its run, 2 records"));
    form->CancelRangeBtn->click();

    ApplyExpression(*form, "State >= 'CO' and State <= 'MA'");
    QCOMPARE(LastRow(*form).operation, QString("Apply Filter Expression"));
    QCOMPARE(LastRow(*form).input,
             QString("State >= 'CO' and State <= 'MA'; no options; filtering off"));
    QCOMPARE(LastRow(*form).how,
             QString("stored for when filtering is switched on; nothing filtered"));
    form->ApplyDropFilterBtn->click();
    QCOMPARE(LastRow(*form).operation, QString("Apply Filter"));
    QCOMPARE(LastRow(*form).outcome, QString("1 of 4 records"));
    QCOMPARE(LastRow(*form).how, QString("filter over 10 records in 1 block, 4 kept"));
    form->ApplyDropFilterBtn->click();
    QCOMPARE(LastRow(*form).operation, QString("Drop Filter"));  // the caption as clicked
    QCOMPARE(LastRow(*form).input,
             QString("State >= 'CO' and State <= 'MA'; no options; filtering on"));
    QCOMPARE(LastRow(*form).how, QString("no range or filter: all 10 records, nothing searched"));
    // The index choice is listed, not timed; Cancel Range is neither.
    QCOMPARE(form->Timings.rowCount(), 6);
    const auto& rows = form->Timings.Operations();
    QCOMPARE(rows[0].operation, QString("Index On"));
    QCOMPARE(rows[0].input, QString("State;City"));
    QCOMPARE(rows[0].method, TTimedMethod::tmIndexBuild);
    const QList<TTimedMethod> methods = {TTimedMethod::tmIndexBuild, TTimedMethod::tmRange,
                                         TTimedMethod::tmRange,      TTimedMethod::tmOther,
                                         TTimedMethod::tmFilter,     TTimedMethod::tmOther};
    for (int row = 0; row < methods.size(); ++row) QCOMPARE(rows[row].method, methods[row]);
  }

  void findsSayHowFarTheyLookedAndWhatTheyFound() {
    TStartedForm form;
    ApplyExpression(*form, "State = 'MA'");  // physical records 4 and 8
    form->CaseInsCheckBox->click();
    form->FirstBtn->click();
    QCOMPARE(LastRow(*form).input,
             QString("State = 'MA'; options foCaseInsensitive; filtering off"));
    QCOMPARE(LastRow(*form).outcome, QString("4 of 10 records"));
    QCOMPARE(LastRow(*form).how,
             QString("filter over 10 records in 1 block from the cursor, match found"));
    form->NextBtn->click();
    QCOMPARE(LastRow(*form).how,
             QString("filter over 6 records in 1 block from the cursor, match found"));
    form->NextBtn->click();
    QCOMPARE(LastRow(*form).outcome, QString("No next record found"));  // the notice
    QCOMPARE(LastRow(*form).how,
             QString("filter over 2 records in 1 block from the cursor, no match"));

    form->ApplyDropFilterBtn->click();
    form->LastBtn->click();
    QCOMPARE(LastRow(*form).how, QString("one step in the filtered view's list of 2 matches"));
    form->NextBtn->click();
    QCOMPARE(LastRow(*form).outcome, QString("No next record found"));
    QCOMPARE(LastRow(*form).how, QString("nothing searched"));
    QCOMPARE(Recorder().Messages(), QStringList({"No next record found", "No next record found"}));
  }

  void aRefusedRangeAddsNoRowAndABadExpressionItsError() {
    TStartedForm form;
    form->SetRangeBtn->click();  // no index: a notice, nothing timed
    ChooseIndex(*form, "State");
    form->ApplyRangeBtn->click();  // an empty grid: a notice, nothing timed
    QCOMPARE(form->Timings.rowCount(), 1);
    QCOMPARE(LastRow(*form).operation, QString("Index On"));  // listed, not timed

    form->ApplyDropFilterBtn->click();
    ApplyExpression(*form, "State = ");
    QCOMPARE(form->Timings.rowCount(), 3);
    QCOMPARE(LastRow(*form).operation, QString("Apply Filter Expression"));
    QVERIFY(LastRow(*form).failed);
    QCOMPARE(LastRow(*form).outcome, "Error: " + Recorder().Errors().back());
    QVERIFY(!LastRow(*form).nanoseconds);
  }
};

int RunTimingsTests(int argc, char** argv) {
  TimingsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "TimingsTest.moc"
