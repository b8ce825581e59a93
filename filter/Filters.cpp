// Filters: the expression, its two options, filtering on and off, stepping through the matching
// records, and the record position in status panel 3.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

#include "Application.h"
#include "Controls.h"
#include "EventBridge.h"
#include "StatusBar.h"
#include "main.h"

namespace {

const QString kApplyFilter = QStringLiteral("Apply Filter");
const QString kDropFilter = QStringLiteral("Drop Filter");
const QString kNoMatch = QStringLiteral("There are no matching records");

// Sets or clears one option and leaves the others as they are: clearing foCaseInsensitive while
// both are set leaves foNoPartialCompare. The cast brings the complement back to the option type.
TFilterOptions WithOption(TFilterOptions options, TFilterOptions option, bool on) {
  return on ? options | option : options & static_cast<TFilterOptions>(~option);
}

}  // namespace

// Creates the controls first and connects them last, so no handler can run while a control is
// still missing. The label comes before its edit box because NewEdit takes it as an argument.
void TForm1::BuildFilterControls() {
  Label2 = NewLabel(Panel2, "Label2", QStringLiteral("Filter Expression"), QRect(9, 120, 76, 13));
  FilterExpressionEdit = NewEdit(Panel2, "FilterExpressionEdit", Label2, QRect(10, 139, 313, 21));
  ApplyFilterExpressionBtn =
      NewButton(Panel2, "ApplyFilterExpressionBtn", QStringLiteral("Apply Filter Expression"),
                QRect(10, 167, 132, 25));
  // The caption names what the next click will do, so it begins as the one for filtering off;
  // ApplyDropFilterBtnClick swaps it.
  ApplyDropFilterBtn =
      NewButton(Panel2, "ApplyDropFilterBtn", kApplyFilter, QRect(150, 167, 103, 25));

  GroupBox1 = new QGroupBox(QStringLiteral(" Filter Options "), Panel2);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setGeometry(11, 202, 308, 43);
  // The caption sits in the frame's top line, as the check boxes' designed places assume; the
  // default style would draw it above the frame and run the frame through the check boxes.
  GroupBox1->setStyleSheet(QStringLiteral(
      "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
      "QGroupBox::title { subcontrol-origin: margin; left: 7px; padding: 0 2px; }"));
  GroupBox1->setAccessibleName(QStringLiteral("Filter Options"));
  // The check boxes are children of the group box, so their places count from its corner, not from
  // the panel's.
  CaseInsCheckBox = NewCheckBox(GroupBox1, "CaseInsCheckBox", QStringLiteral("foCaseInsensitive"),
                                QRect(10, 16, 112, 17));
  NoPartialCheckBox = NewCheckBox(GroupBox1, "NoPartialCheckBox",
                                  QStringLiteral("foNoPartialCompare"), QRect(154, 15, 147, 17));

  FirstBtn = NewButton(Panel2, "FirstBtn", QStringLiteral("First"), QRect(3, 254, 75, 25));
  PriorBtn = NewButton(Panel2, "PriorBtn", QStringLiteral("Prior"), QRect(85, 254, 75, 25));
  NextBtn = NewButton(Panel2, "NextBtn", QStringLiteral("Next"), QRect(168, 254, 75, 25));
  LastBtn = NewButton(Panel2, "LastBtn", QStringLiteral("Last"), QRect(251, 254, 75, 25));

  // The buttons whose handlers call StartTiming and EndTiming go through ConnectTimed; the check
  // boxes, which time nothing, go through ConnectHandler.
  ConnectTimed(ApplyFilterExpressionBtn, this, &TForm1::ApplyFilterExpressionBtnClick);
  ConnectTimed(ApplyDropFilterBtn, this, &TForm1::ApplyDropFilterBtnClick);
  // toggled, so that a tick set by the program reaches the dataset as a user's click does.
  ConnectHandler(CaseInsCheckBox, &QCheckBox::toggled, this, &TForm1::CaseInsCheckBoxClick);
  ConnectHandler(NoPartialCheckBox, &QCheckBox::toggled, this, &TForm1::NoPartialCheckBoxClick);
  ConnectTimed(FirstBtn, this, &TForm1::FirstBtnClick);
  ConnectTimed(PriorBtn, this, &TForm1::PriorBtnClick);
  ConnectTimed(NextBtn, this, &TForm1::NextBtnClick);
  ConnectTimed(LastBtn, this, &TForm1::LastBtnClick);
}

// Describes the state a timed action starts from, for example "State = 'CA'; options
// foCaseInsensitive; filtering on". The expression is a parameter because the apply button passes
// text the dataset does not hold yet; options, filtering and range are read from the dataset.
QString TForm1::FilterInput(const QString& expression) const {
  QStringList options;
  if (ClientDataSet1.FilterOptions() & foCaseInsensitive) options << "foCaseInsensitive";
  if (ClientDataSet1.FilterOptions() & foNoPartialCompare) options << "foNoPartialCompare";
  QString input = expression.isEmpty() ? QStringLiteral("(no expression)") : expression;
  input += options.isEmpty() ? QStringLiteral("; no options")
                             : QStringLiteral("; options ") + options.join(QStringLiteral(", "));
  input += ClientDataSet1.Filtered() ? QStringLiteral("; filtering on")
                                     : QStringLiteral("; filtering off");
  if (ClientDataSet1.RangeActive()) input += QStringLiteral("; range in force");
  return input;
}

// Uses the dataset's own filter, since the edit box may hold text that has not been applied.
QString TForm1::FilterInForce() const {
  return FilterInput(QString::fromStdString(ClientDataSet1.Filter()));
}

// The input is noted before the clock starts, so building its text is not timed. This only hands
// over the expression; switching filtering on or off is left to ApplyDropFilterBtnClick.
void TForm1::ApplyFilterExpressionBtnClick() {
  NoteInput(FilterInput(FilterExpressionEdit->text()));
  StartTiming();
  ClientDataSet1.SetFilter(FilterExpressionEdit->text().toStdString());
  EndTiming();
}

// The note is taken before the switch, so a click that turns filtering on is recorded with
// "filtering off".
void TForm1::ApplyDropFilterBtnClick() {
  NoteInput(FilterInForce());
  StartTiming();
  ClientDataSet1.SetFiltered(!ClientDataSet1.Filtered());
  EndTiming();
  // Read back from the dataset after the call instead of being assumed, so the caption follows the
  // state it really has. The accessible name changes along with the visible text.
  const QString caption = ClientDataSet1.Filtered() ? kDropFilter : kApplyFilter;
  ApplyDropFilterBtn->setText(caption);
  ApplyDropFilterBtn->setAccessibleName(caption);
}

// Starts from the dataset's current options, so the other check box's choice survives.
void TForm1::CaseInsCheckBoxClick() {
  ClientDataSet1.SetFilterOptions(
      WithOption(ClientDataSet1.FilterOptions(), foCaseInsensitive, CaseInsCheckBox->isChecked()));
}

void TForm1::NoPartialCheckBoxClick() {
  ClientDataSet1.SetFilterOptions(WithOption(ClientDataSet1.FilterOptions(), foNoPartialCompare,
                                             NoPartialCheckBox->isChecked()));
}

// The four stepping buttons share one order: note the filter, time the search alone, then report a
// miss. The notice comes after EndTiming so that showing it does not count.
void TForm1::FirstBtnClick() {
  NoteInput(FilterInForce());
  StartTiming();
  const bool found = ClientDataSet1.FindFirst();
  EndTiming();
  if (!found) Notice(kNoMatch);
}

void TForm1::PriorBtnClick() {
  NoteInput(FilterInForce());
  StartTiming();
  const bool found = ClientDataSet1.FindPrior();
  EndTiming();
  if (!found) Notice(QStringLiteral("No prior record found"));
}

void TForm1::NextBtnClick() {
  NoteInput(FilterInForce());
  StartTiming();
  // The outcome is read from Found() after the clock has stopped, where the other three handlers
  // keep the call's return value.
  ClientDataSet1.FindNext();
  EndTiming();
  if (!ClientDataSet1.Found()) Notice(QStringLiteral("No next record found"));
}

void TForm1::LastBtnClick() {
  NoteInput(FilterInForce());
  StartTiming();
  const bool found = ClientDataSet1.FindLast();
  EndTiming();
  if (!found) Notice(kNoMatch);
}

void TForm1::DataSource1DataChange() {
  // An empty view has no current record: the dataset's RecNo of -1 would read "-1 of 0".
  const int count = ClientDataSet1.RecordCount();
  const int recNo = count == 0 ? 0 : ClientDataSet1.RecNo();
  // The first arg fills %1 and the second %2: record 3 in a view of 120 reads "3 of 120 records",
  // and an empty view reads "0 of 0 records".
  StatusBar1->SetPanelText(3, QStringLiteral("%1 of %2 records").arg(recNo).arg(count));
}
