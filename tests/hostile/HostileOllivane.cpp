// Thousands of generated inputs typed into Ollivane's window: index lists answered to Select
// Index's dialog, range values typed into the grid for Set Range and Apply Range with Key
// Exclusive ticked and unticked, filter expressions applied, filtering switched on and off, the
// two filter options and First, Prior, Next and Last. After every input either it worked or
// exactly one error box or notice was shown; the window answers, its controls agree with the
// dataset, the cursor lies in the view and the dataset browses (or edits a range bound after an
// Apply Range whose bound was refused, and then the next thing the user does still works). At
// the end the whole table in memory and its file are as they were.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <array>
#include <memory>

#include "Application.h"
#include "ClientDataSet.h"
#include "DataSetModel.h"
#include "HostileFixture.h"
#include "HostileText.h"
#include "StatusBar.h"
#include "Stopwatch.h"
#include "StringGrid.h"
#include "StringList.h"
#include "main.h"

namespace {

constexpr std::uint32_t kRecords = 2000;
constexpr int kDefaultInputs = 3000;

// Notices and errors are compared by exact wording. The first three texts are notices that Range()
// expects in order of precedence. kBadIndex is an error text, by which SelectIndex() tells a list
// rejected by the check from one the dataset itself refused.
const QString kNoIndex = QStringLiteral("Set index field names before trying to set a range");
const QString kNoRange = QStringLiteral("Enter a range");
const QString kFiveFields =
    QStringLiteral("This example project limited to a maximum of 5 fields in a range");
const QString kBadIndex =
    QStringLiteral("IndexFieldNames contains at least one invalid field name.");

// Takes panels 0 to 2 and leaves out panel 3, whose record position is checked in Agreement(). A
// change in these three texts is the evidence that an action was timed; no change is what a
// refusal must show.
QStringList TimingPanels(const TForm1& form) {
  return {form.StatusBar1->PanelText(0), form.StatusBar1->PanelText(1),
          form.StatusBar1->PanelText(2)};
}

QStringList SplitNames(const QString& text) {
  TStringList names;
  names.Delimiter = ';';
  names.QuoteChar = '"';
  names.SetDelimitedText(text.toStdString());
  QStringList split;
  for (const std::string& name : names.Items()) split << QString::fromStdString(name);
  return split;
}

// Types inputs into the window one at a time and checks what each left behind.
class TOllivaneDriver {
 public:
  // The driver keeps references, so the form and the text generator must outlive it. The size is
  // taken here, so the form must already have its proper size, and the sample values are read from
  // the form's dataset.
  explicit TOllivaneDriver(TForm1& form, THostileText& typed)
      : form_(form), size_(form.size()), typed_(typed), samples_(form.ClientDataSet1) {}

  // One input; "" when all held, else what went wrong and with which input.
  QString Step();
  QString Tally() const;

 private:
  // The count covers all boxes of the input, while kind and text come from the first one. That is
  // enough because Outcome() rejects an input with more than one.
  struct Boxes {
    int count = 0;
    bool error = false;
    QString text;
  };
  Boxes Seen() const;
  // Counts the outcome and checks that at most one box was shown and that an error box left the
  // stopwatch's panels alone.
  QString Outcome(const QString& action, const QString& what, const Boxes& boxes);

  // Each action sets what_, collects its boxes with Seen(), passes them to Outcome() and then
  // makes its own checks. An empty string means that all held; the first fault found ends the
  // action.
  QString SelectIndex();
  QString Range();
  QString CancelRange();
  QString ApplyFilterExpression();
  QString ApplyDropFilter();
  QString FilterOption();
  QString Find();
  QString ClearGrid();
  QString CloseAndOpen();
  QString Agreement();  // the controls against the dataset, after every input
  QString ProbeAfterKeyEditing(const QString& what);

  TForm1& form_;
  const QSize size_;  // as shown
  THostileText& typed_;
  const TSampleValues samples_;
  // Length of the recorder's list when the input began. Entries from this index on belong to the
  // current input, so it must be taken before anything is clicked.
  std::size_t boxesBefore_ = 0;
  QString what_;  // the input being checked, for the failure message
  QStringList timingBefore_;
  // The order of these labels must match the indexes Outcome() passes: 0, 1 and 2.
  TOutcomeTally tally_{{"worked", "notices", "errors"}};
  int unprobed_ = 0;
  // The input may leave a range bound being edited: a refused Apply Range that nothing could
  // follow up, or any input made while one was left so.
  bool mayEditKey_ = false;
};

QString TOllivaneDriver::Step() {
  boxesBefore_ = Recorder().shown.size();
  timingBefore_ = TimingPanels(form_);
  // A bound left under editing by an earlier input may still be there after this one, so that
  // state is tolerated from the start. Otherwise it is tolerated only if ProbeAfterKeyEditing()
  // sets the flag.
  mayEditKey_ = form_.ClientDataSet1.State() == TDataSetState::dsSetKey;
  what_.clear();
  const int pick = typed_.Below(100);
  const auto step = [&] {
    // The limits are cumulative, so each share is the difference from the limit before: Select
    // Index 12 in 100, Range 35, Cancel Range 5, and so on down to 1 for Close and Open. A pick of
    // 46 runs Range() and 47 runs CancelRange(). A changed limit shifts the share of the next
    // action too.
    return pick < 12   ? SelectIndex()
           : pick < 47 ? Range()
           : pick < 52 ? CancelRange()
           : pick < 70 ? ApplyFilterExpression()
           : pick < 78 ? ApplyDropFilter()
           : pick < 82 ? FilterOption()
           : pick < 96 ? Find()
           : pick < 99 ? ClearGrid()
                       : CloseAndOpen();
  };
  return InputFault(form_, size_, what_, step, [&] {
    QString fault = Agreement();
    // The flag is read when this check runs, not when the lambda is made, so a value set during
    // the input itself counts.
    if (fault.isEmpty() && form_.ClientDataSet1.State() == TDataSetState::dsSetKey && !mayEditKey_)
      fault = QStringLiteral("the input left the dataset editing a key");
    return fault;
  });
}

TOllivaneDriver::Boxes TOllivaneDriver::Seen() const {
  const auto shown = BoxesSince(boxesBefore_);
  Boxes boxes;
  boxes.count = static_cast<int>(shown.size());
  if (!shown.empty()) {
    // Read only when there is a box; otherwise the defaults stay, with no error and an empty text.
    boxes.error = shown[0].kind == TRecordingDialogs::Shown::Error;
    boxes.text = shown[0].text;
  }
  return boxes;
}

QString TOllivaneDriver::Outcome(const QString& action, const QString& what, const Boxes& boxes) {
  // Counted before the checks, so an input that then fails is in the tally as well. No box gives
  // 0, a notice 1 and an error 2.
  tally_.Count(action, boxes.count == 0 ? 0 : boxes.error ? 2 : 1);
  if (boxes.count > 1) return what + QStringLiteral(": %1 boxes shown").arg(boxes.count);
  if (boxes.count == 1 && boxes.text.isEmpty()) return what + ": an empty box";
  // Only errors are held to this here. A notice may come after a timed search, as Find() requires,
  // and Range() makes the same check for its own notices.
  if (boxes.error && TimingPanels(form_) != timingBefore_)
    return what + ": an error box, yet the stopwatch panels changed";
  return {};
}

QString TOllivaneDriver::Agreement() {
  const TClientDataSet& data = form_.ClientDataSet1;
  if (!form_.IndexFieldNamesEdit->isReadOnly()) return QStringLiteral("the index box is editable");
  // The caption names what the next click would do, so it reads "Drop Filter" while filtering is
  // on.
  if (form_.ApplyDropFilterBtn->text() != (data.Filtered() ? "Drop Filter" : "Apply Filter"))
    return QStringLiteral("the filter button's caption does not match the filtering");
  // Checked in one direction only: Cancel Range may be enabled with no range in force, but a range
  // in force must be possible to cancel.
  if (data.RangeActive() && !form_.CancelRangeBtn->isEnabled())
    return QStringLiteral("a range is in force with Cancel Range disabled");
  // Builds the option set from the two boxes and compares it whole. With only the case box ticked
  // it is foCaseInsensitive, so a stray foNoPartialCompare in the dataset is caught too.
  const TFilterOptions options = (form_.CaseInsCheckBox->isChecked() ? foCaseInsensitive : 0) |
                                 (form_.NoPartialCheckBox->isChecked() ? foNoPartialCompare : 0);
  if (data.FilterOptions() != options) return QStringLiteral("the option boxes do not match");
  // The position is compared only for an open table that is browsing. A cursor on the first of
  // 2000 records must read "1 of 2000 records"; an empty view must read "0 of 0 records", whatever
  // RecNo returns.
  if (data.Active() && data.State() == TDataSetState::dsBrowse) {
    const int count = data.RecordCount();
    const QString position =
        QStringLiteral("%1 of %2 records").arg(count == 0 ? 0 : data.RecNo()).arg(count);
    if (form_.StatusBar1->PanelText(3) != position)
      return "panel 3 reads " + Quoted(form_.StatusBar1->PanelText(3)) + ", not " + position;
  }
  return {};
}

// A bound refused while Apply Range wrote it stays being edited; the next thing the user does
// must still work. Here: a click on another record of the data grid, or with no other record
// to click, Cancel Range (which, with no range in force, does nothing and leaves the bound
// being edited).
QString TOllivaneDriver::ProbeAfterKeyEditing(const QString& what) {
  const TClientDataSet& data = form_.ClientDataSet1;
  // With fewer than two records in view there is no other row to click, so Cancel Range is the
  // only way tried here.
  if (data.RecordCount() < 2) {
    if (form_.CancelRangeBtn->isEnabled()) {
      // Remembered before the click, because afterwards no range may be in force in either case.
      // Only a range that was really cancelled obliges the dataset to return to browsing.
      const bool ranged = data.RangeActive();
      const std::size_t boxes = Recorder().shown.size();
      form_.CancelRangeBtn->click();
      if (Recorder().shown.size() != boxes)
        return what + ", then Cancel Range: " + Quoted(Recorder().shown.back().text);
      if (data.RangeActive()) return what + ", then Cancel Range: the range still in force";
      if (ranged && data.State() != TDataSetState::dsBrowse)
        return what + ", then Cancel Range: still editing a bound";
    }
    // Still editing is accepted here. The flag keeps the check in Step() from reporting it, and
    // the count goes into the final tally so that these cases do not pass unnoticed.
    if (data.State() == TDataSetState::dsSetKey) {
      mayEditKey_ = true;
      ++unprobed_;
    }
    return {};
  }
  // The rows on screen as the user sees them: the first, or the last when the first is current.
  QCoreApplication::processEvents();
  const TDataSetModel& rows = *form_.DBGrid1->Model();
  // RecNo counts from 1 and Top() from 0. With Top() 10, eight rows shown and RecNo 11, the first
  // row is current, so row 7 is clicked and recNo is 18. With RecNo 14, row 0 is clicked and recNo
  // is 11. The target must differ from the current record, or the click would not show that the
  // cursor can move.
  const int row = data.RecNo() - 1 == rows.Top() ? rows.rowCount() - 1 : 0;
  const int recNo = rows.Top() + row + 1;
  const QModelIndex target = rows.index(row, 0);
  const std::size_t boxes = Recorder().shown.size();
  QTest::mouseClick(form_.DBGrid1->viewport(), Qt::LeftButton, {},
                    form_.DBGrid1->visualRect(target).center());
  if (Recorder().shown.size() != boxes)
    return what + ", then a click on the data grid: " + Quoted(Recorder().shown.back().text);
  // Both matter: the click must end the editing of the bound and also land on the record that was
  // clicked.
  if (data.State() != TDataSetState::dsBrowse || data.RecNo() != recNo)
    return what + QStringLiteral(", then a click on record %1 of the data grid: state %2, RecNo %3")
                      .arg(recNo)
                      .arg(static_cast<int>(data.State()))
                      .arg(data.RecNo());
  return {};
}

QString TOllivaneDriver::SelectIndex() {
  TClientDataSet& data = form_.ClientDataSet1;
  // One answer in ten is a Cancel. The text is generated and queued all the same, to show that a
  // cancelled answer is ignored.
  const bool ok = typed_.Chance(0.9);
  const QString answer = typed_.IndexList(samples_.FieldNames());
  const QString editBefore = form_.IndexFieldNamesEdit->text();
  const std::string indexBefore = data.IndexFieldNames();
  // Must be queued before the click, since the click opens the dialog and its answer is needed at
  // once.
  Recorder().QueueInput(ok, answer);
  form_.SelectIndexBtn->click();
  const QString what =
      (ok ? "Select Index answered " : "Select Index cancelled over ") + Quoted(answer);
  what_ = what;
  const Boxes boxes = Seen();
  if (QString fault = Outcome(QStringLiteral("Select Index"), what, boxes); !fault.isEmpty())
    return fault;
  // The dialog is recorded in the shown list too, though Seen() does not count it as a box. An
  // unchanged length therefore means that the button asked nothing.
  if (Recorder().shown.size() == boxesBefore_) return what + ": the dialog was not shown";
  const QString edit = form_.IndexFieldNamesEdit->text();
  // These are the outcomes decided before the dataset is given the list. A notice is a fault, and
  // a list with a bad field name must leave both the index box and the dataset's index as they
  // were.
  if (boxes.count == 1 && (!boxes.error || boxes.text == kBadIndex)) {
    if (!boxes.error) return what + ": a notice " + Quoted(boxes.text);
    if (edit != editBefore || data.IndexFieldNames() != indexBefore)
      return what + ": a rejected list changed the index";
    return {};
  }
  // Only the dataset's index is compared in this case; the text of the index box is not checked.
  if (boxes.error) {  // the dataset refused a list that passed the check
    if (data.IndexFieldNames() != indexBefore) return what + ": a refused index was applied";
    return {};
  }
  if (!ok && edit != editBefore) return what + ": Cancel changed the index box";
  // An unchanged box means no new index was chosen, so the grid checks below are skipped.
  if (edit == editBefore) {  // the same list again, or Cancel: nothing happens
    if (data.IndexFieldNames() != indexBefore) return what + ": the index changed";
    return {};
  }
  if (data.IndexFieldNames() != edit.toStdString())
    return what + ": the index box shows " + Quoted(edit) + ", the dataset uses " +
           Quoted(QString::fromStdString(data.IndexFieldNames()));
  const QStringList names = SplitNames(edit);
  const TStringGrid& grid = *form_.StringGrid1;
  // One header row and one row for each field, but at least one row below the header. Three fields
  // give 4 rows; an empty list gives 2.
  if (grid.RowCount() != std::max<int>(names.size(), 1) + 1)
    return what + QStringLiteral(": %1 grid rows for %2 index fields")
                      .arg(grid.RowCount() - 1)
                      .arg(names.size());
  // Cells are addressed by column, then row. Column 0 holds the field names, and name i stands in
  // row i + 1 because of the header.
  for (int i = 0; i < names.size(); ++i)
    if (grid.Cell(0, i + 1) != names[i]) return what + ": the grid names the wrong fields";
  return {};
}

QString TOllivaneDriver::Range() {
  TClientDataSet& data = form_.ClientDataSet1;
  TStringGrid& grid = *form_.StringGrid1;
  // The click flips the box, so its state carries over from input to input and both states are met
  // with many ranges.
  if (typed_.Chance(0.3)) form_.KeyExclusiveCheckBox->click();
  const bool keyByKey = typed_.Chance(0.2);
  const int rows = grid.RowCount() - 1;
  // Below() gives 0 to rows, and seven times in ten one more is added, which favours filled grids.
  // With one index field nothing is filled in about 15 of 100 inputs. A result of rows + 1 just
  // fills all rows.
  const int filled = typed_.Below(rows + 1) + (typed_.Chance(0.7) ? 1 : 0);
  QStringList typedRows;
  for (int row = 1; row <= rows; ++row) {
    const QString name = grid.Cell(0, row);
    QString start, end;
    if (row <= filled) {
      // Blank bounds are mixed in on purpose, more often at the end than at the start, so
      // half-open and empty rows occur among the filled ones.
      start = typed_.Chance(0.1) ? QString() : typed_.Near(samples_.Of(name, typed_.Below(99)));
      end = typed_.Chance(0.15) ? QString() : typed_.Near(samples_.Of(name, typed_.Below(99)));
    } else if (typed_.Chance(0.1)) {
      start = typed_.Any();  // beyond a blank row: not counted
    }
    // Both cells are typed for each row, even when blank, so that the message built in typedRows
    // describes the whole grid and not values left from an earlier input.
    TypeCell(grid, 1, row, start, keyByKey);
    TypeCell(grid, 2, row, end, keyByKey);
    typedRows << Quoted(name) + ": " + Quoted(start) + ".." + Quoted(end);
  }
  const bool set = typed_.Chance(0.5);
  // Read before the click, because a refused range must leave the button as it was.
  const bool cancelEnabled = form_.CancelRangeBtn->isEnabled();
  (set ? form_.SetRangeBtn : form_.ApplyRangeBtn)->click();
  const QString action = set ? QStringLiteral("Set Range") : QStringLiteral("Apply Range");
  const QString what = action + (form_.KeyExclusiveCheckBox->isChecked() ? " (exclusive)" : "") +
                       " on " + Quoted(QString::fromStdString(data.IndexFieldNames())) + " with " +
                       typedRows.join(", ");
  what_ = what;
  const Boxes boxes = Seen();
  if (QString fault = Outcome(action, what, boxes); !fault.isEmpty()) return fault;
  // With no box the range must have been applied: it can be cancelled, it was timed, and the
  // dataset is browsing again.
  if (boxes.count == 0) {
    if (!form_.CancelRangeBtn->isEnabled()) return what + ": Cancel Range not enabled";
    if (TimingPanels(form_) == timingBefore_) return what + ": not timed";
    if (data.State() != TDataSetState::dsBrowse) return what + ": left the dataset editing";
    return {};
  }
  if (form_.CancelRangeBtn->isEnabled() != cancelEnabled)
    return what + ": refused, yet Cancel Range changed";
  if (!boxes.error) {
    // The order of the tests is the order of precedence: no index, then no counted rows, then too
    // many. With six counted rows Set Range must show the five-field notice, while for Apply Range
    // the expected text stays empty and any notice is a fault.
    const int counted = form_.CountRangeRows();
    const QString notice = data.IndexFieldNames().empty() ? kNoIndex
                           : counted == 0                 ? kNoRange
                           : set && counted > 5           ? kFiveFields
                                                          : QString();
    const bool expected = !notice.isEmpty() && boxes.text == notice;
    if (!expected || TimingPanels(form_) != timingBefore_)
      return what + ": the notice " + Quoted(boxes.text);
    return {};
  }
  // Only Apply Range may leave a bound being edited after an error, and then the probe must show
  // that the user can go on. After Set Range the same state is a fault.
  if (data.State() == TDataSetState::dsSetKey)
    return set ? what + ": left the dataset editing a bound" : ProbeAfterKeyEditing(what);
  if (data.State() != TDataSetState::dsBrowse) return what + ": left the dataset editing";
  return {};
}

QString TOllivaneDriver::CancelRange() {
  // A disabled button would make the input do nothing, so a range is tried instead. This raises
  // the real share of Range() above the one in Step().
  if (!form_.CancelRangeBtn->isEnabled()) return Range();
  TClientDataSet& data = form_.ClientDataSet1;
  // The record is remembered by its CustNo, not its RecNo, because its position may change when
  // the view widens. An empty view has no current record, and the empty string then skips the
  // comparison below.
  const std::string current =
      data.IsEmpty() ? std::string() : data.FieldByName("CustNo").AsString();
  what_ = QStringLiteral("Cancel Range");
  form_.CancelRangeBtn->click();
  const Boxes boxes = Seen();
  if (QString fault = Outcome(QStringLiteral("Cancel Range"), "Cancel Range", boxes);
      !fault.isEmpty())
    return fault;
  if (boxes.count != 0) return "Cancel Range showed " + Quoted(boxes.text);
  if (data.RangeActive() || form_.CancelRangeBtn->isEnabled())
    return QStringLiteral("Cancel Range left the range or the button");
  if (!current.empty() && data.FieldByName("CustNo").AsString() != current)
    return QStringLiteral("Cancel Range moved off the current record");
  return {};
}

QString TOllivaneDriver::ApplyFilterExpression() {
  TClientDataSet& data = form_.ClientDataSet1;
  // Later checks use the text TypeInto() returns, not the generated one, so the stored filter is
  // compared with what was reported as typed.
  const QString text =
      TypeInto(*form_.FilterExpressionEdit,
               typed_.FilterExpression(
                   samples_.FieldNames(),
                   [this](const QString& field) { return samples_.Of(field, typed_.Below(99)); }),
               typed_.Chance(0.2));
  const std::string filterBefore = data.Filter();
  form_.ApplyFilterExpressionBtn->click();
  const QString what = "Apply Filter Expression " + Quoted(text) +
                       (data.Filtered() ? " while filtering" : " while not filtering");
  what_ = what;
  const Boxes boxes = Seen();
  if (QString fault = Outcome(QStringLiteral("Apply Filter Expression"), what, boxes);
      !fault.isEmpty())
    return fault;
  if (boxes.count == 0) {
    if (data.Filter() != text.toStdString()) return what + ": the expression was not stored";
    // While filtering, a new expression gives a new view, which must start on its first record. An
    // empty view has no record to stand on.
    if (data.Filtered() && !data.IsEmpty() && data.RecNo() != 1)
      return what + ": the cursor is not on the first record of the view";
    return {};
  }
  if (!boxes.error) return what + ": a notice " + Quoted(boxes.text);
  // An expression may be refused only while filtering is on. With filtering off, applying it must
  // just store it, even if it is malformed.
  if (!data.Filtered()) return what + ": an error while not filtering";
  if (data.Filter() != filterBefore) return what + ": the refused expression was stored";
  return {};
}

QString TOllivaneDriver::ApplyDropFilter() {
  TClientDataSet& data = form_.ClientDataSet1;
  // The click may switch filtering, so the message and the checks need the state from before it.
  const bool filteredBefore = data.Filtered();
  form_.ApplyDropFilterBtn->click();
  const QString what = (filteredBefore ? "Drop Filter " : "Apply Filter ") +
                       Quoted(QString::fromStdString(data.Filter()));
  what_ = what;
  const Boxes boxes = Seen();
  if (QString fault = Outcome(QStringLiteral("Apply/Drop Filter"), what, boxes); !fault.isEmpty())
    return fault;
  if (boxes.count == 0) {
    if (data.Filtered() == filteredBefore) return what + ": filtering did not switch";
    if (!data.IsEmpty() && data.RecNo() != 1)
      return what + ": the cursor is not on the first record of the view";
    return {};
  }
  // The one acceptable refusal is an error when switching on, and it must leave filtering off.
  // Dropping a filter must succeed.
  if (!boxes.error || filteredBefore || data.Filtered())
    return what + ": refused with " + Quoted(boxes.text);
  return {};
}

QString TOllivaneDriver::FilterOption() {
  QCheckBox* box = typed_.Chance(0.5) ? form_.CaseInsCheckBox : form_.NoPartialCheckBox;
  box->click();
  // Built after the click, so it names the new state of the box. Whether the dataset took the
  // option over is left to Agreement().
  const QString what = box->text() + (box->isChecked() ? " ticked" : " unticked");
  what_ = what;
  const Boxes boxes = Seen();
  if (QString fault = Outcome(QStringLiteral("Filter options"), what, boxes); !fault.isEmpty())
    return fault;
  if (boxes.count != 0) return what + ": " + Quoted(boxes.text);
  return {};
}

QString TOllivaneDriver::Find() {
  static const std::array<QString, 4> kButtons = {"FirstBtn", "PriorBtn", "NextBtn", "LastBtn"};
  const QString button = kButtons[static_cast<std::size_t>(typed_.Below(4))];
  TClientDataSet& data = form_.ClientDataSet1;
  // Looked up by object name, so the strings in kButtons must match the names of the buttons in
  // the form.
  form_.findChild<QPushButton*>(button)->click();
  const QString what = button + " with " + Quoted(QString::fromStdString(data.Filter())) +
                       (data.Filtered() ? " filtering" : " not filtering");
  what_ = what;
  const Boxes boxes = Seen();
  if (QString fault = Outcome(button, what, boxes); !fault.isEmpty()) return fault;
  // An error is accepted only while not filtering. It returns before the timing check, since
  // Outcome() has already required the panels to be unchanged.
  if (boxes.error) return data.Filtered() ? what + ": an error while filtering" : QString();
  // This also covers a search that found nothing: its notice comes with changed panels.
  if (TimingPanels(form_) == timingBefore_) return what + ": not timed";
  if (boxes.count == 1) {
    // First and Last share one notice, because they fail only when nothing matches at all. Prior
    // and Next may also run out of matches on their side of the cursor.
    const QString notice = button == "PriorBtn"  ? "No prior record found"
                           : button == "NextBtn" ? "No next record found"
                                                 : "There are no matching records";
    if (boxes.text != notice) return what + ": the notice " + Quoted(boxes.text);
  }
  return {};
}

QString TOllivaneDriver::ClearGrid() {
  // The field names are copied before the click. Clearing may empty columns 1 and 2 but must keep
  // column 0, which ties the rows to the index fields.
  const QStringList names = [this] {
    QStringList column;
    for (int row = 1; row < form_.StringGrid1->RowCount(); ++row)
      column << form_.StringGrid1->Cell(0, row);
    return column;
  }();
  what_ = QStringLiteral("Clear Grid");
  form_.ClearGridBtn->click();
  const Boxes boxes = Seen();
  if (QString fault = Outcome(QStringLiteral("Clear Grid"), "Clear Grid", boxes); !fault.isEmpty())
    return fault;
  const TStringGrid& grid = *form_.StringGrid1;
  for (int row = 1; row < grid.RowCount(); ++row) {
    if (!grid.Cell(1, row).isEmpty() || !grid.Cell(2, row).isEmpty())
      return QStringLiteral("Clear Grid left a value");
    if (grid.Cell(0, row) != names[row - 1]) return QStringLiteral("Clear Grid changed a name");
  }
  return boxes.count ? "Clear Grid showed " + Quoted(boxes.text) : QString();
}

QString TOllivaneDriver::CloseAndOpen() {
  TClientDataSet& data = form_.ClientDataSet1;
  // This counts the view, which a range may have narrowed, and not necessarily the whole table.
  const int records = data.RecordCount();
  what_ = QStringLiteral("File > Close, Open");
  form_.Close1->trigger();
  if (data.Active() || form_.CancelRangeBtn->isEnabled() || form_.SetRangeBtn->isEnabled())
    return QStringLiteral("File > Close left the table open or a button enabled");
  form_.Open1->trigger();
  const Boxes boxes = Seen();
  if (QString fault = Outcome(QStringLiteral("File > Close, Open"), "File > Close, Open", boxes);
      !fault.isEmpty())
    return fault;
  if (boxes.count != 0) return "File > Close, Open showed " + Quoted(boxes.text);
  if (!data.Active() || form_.CancelRangeBtn->isEnabled())
    return QStringLiteral("File > Open did not open, or enabled Cancel Range");
  // Reopening ends any range, so the count may grow but must not shrink. A view of 40 records may
  // come back as 2000, so equality would be too strict.
  if (data.RecordCount() < records) return QStringLiteral("File > Open brought back fewer records");
  return {};
}

QString TOllivaneDriver::Tally() const {
  QStringList lines = tally_.Lines();
  // Added to the outcome counts so that the run shows how many bounds were left being edited
  // without a further action to test them.
  lines << QStringLiteral("%1 key-editing states left unprobed (fewer than two records, no range)")
               .arg(unprobed_);
  return lines.join("; ");
}

}  // namespace

class HostileOllivane : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test finds and runs private slots by itself, so this needs no explicit call.
  void typedInputsLoseNothing();
};

void HostileOllivane::typedInputsLoseNothing() {
  // The whole table in view again, as the user would get it back.
  RunHostileInputs<TForm1, TOllivaneDriver>(
      QStringLiteral("Ollivane"), kRecords, InputCount(kDefaultInputs), [](TForm1& form) {
        // The buttons are clicked only when there is something to undo. An unconditional click on
        // the filter button would switch filtering on when it was off.
        if (form.CancelRangeBtn->isEnabled()) form.CancelRangeBtn->click();
        if (form.ClientDataSet1.Filtered()) form.ApplyDropFilterBtn->click();
        // QVERIFY returns from this lambda only, not from the test function, so the caller goes on
        // after a failure recorded here.
        QVERIFY(!form.ClientDataSet1.RangeActive() && !form.ClientDataSet1.Filtered());
      });
}

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(HostileOllivane)
#include "HostileOllivane.moc"
