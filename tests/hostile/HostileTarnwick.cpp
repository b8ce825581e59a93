// Thousands of generated texts typed into Tarnwick's window: the search text with each of the five
// search buttons on indexes chosen now and then, and the criteria grid with Locate and Lookup.
// After every input either the search worked and reported as it should, or exactly one error box
// was shown and the status panels kept their texts; the window answers, the cursor lies in the
// view and the dataset browses (or edits a search key after a Goto search whose key was refused).
// At the end the table in memory and its file are as they were.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <array>
#include <memory>

#include "Application.h"
#include "ClientDataSet.h"
#include "HostileFixture.h"
#include "HostileText.h"
#include "StatusBar.h"
#include "Stopwatch.h"
#include "StringGrid.h"
#include "main.h"

namespace {

constexpr std::uint32_t kRecords = 2000;
constexpr int kDefaultInputs = 2000;  // about 2 ms each, most of it the repaint after each
constexpr int kCriteriaRows = 9;      // rows 1 to 9 below the header

QStringList Panels(const TForm1& form) {
  QStringList texts;
  for (int i = 0; i < 4; ++i) texts << form.StatusBar1->PanelText(i);
  return texts;
}

// Types inputs into the window one at a time and checks what each left behind.
class TTarnwickDriver {
 public:
  TTarnwickDriver(TForm1& form, THostileText& typed)
      : form_(form),
        size_(form.size()),
        typed_(typed),
        samples_(form.ClientDataSet1),
        records_(form.ClientDataSet1.RecordCount()) {}

  // One input; "" when all held, else what went wrong and with which input.
  QString Step();
  QString Tally() const;

 private:
  QString PickIndex();
  QString SingleSearch();
  QString Criteria();
  QString ClearGrid();
  QString CloseAndOpen();
  // The checks every search shares; `report` is panel 3's text when the search worked.
  QString Checked(const QString& action, const QString& what, const QString& report,
                  bool mayLeaveKeyEditing);
  QString ProbeAfterKeyEditing();

  TForm1& form_;
  const QSize size_;  // as shown
  THostileText& typed_;
  const TSampleValues samples_;
  const int records_;
  std::size_t boxesBefore_ = 0;
  QString what_;  // the input being checked, for the failure message
  QStringList panelsBefore_;
  int recNoBefore_ = 0;
  TOutcomeTally tally_{{"worked", "refused"}};
};

QString TTarnwickDriver::Step() {
  boxesBefore_ = Recorder().shown.size();
  panelsBefore_ = Panels(form_);
  recNoBefore_ = form_.ClientDataSet1.RecNo();
  what_.clear();
  const int pick = typed_.Below(100);
  return InputFault(form_, size_, what_, [&] {
    return pick < 8    ? PickIndex()
           : pick < 62 ? SingleSearch()
           : pick < 95 ? Criteria()
           : pick < 99 ? ClearGrid()
                       : CloseAndOpen();
  });
}

QString TTarnwickDriver::Checked(const QString& action, const QString& what, const QString& report,
                                 bool mayLeaveKeyEditing) {
  const auto boxes = BoxesSince(boxesBefore_);
  const TClientDataSet& data = form_.ClientDataSet1;
  if (boxes.size() > 1) return what + QStringLiteral(": %1 boxes shown").arg(boxes.size());
  if (boxes.empty()) {
    tally_.Count(action, 0);
    if (form_.StatusBar1->PanelText(3) != report)
      return what + ": panel 3 reads " + Quoted(form_.StatusBar1->PanelText(3)) + ", not " +
             Quoted(report);
    if (form_.StatusBar1->PanelText(0) == panelsBefore_[0]) return what + ": not timed";
    if (data.State() != TDataSetState::dsBrowse) return what + ": left the dataset editing";
    return {};
  }
  tally_.Count(action, 1);
  if (boxes[0].kind != TRecordingDialogs::Shown::Error)
    return what + ": a notice " + Quoted(boxes[0].text) + " where only errors are shown";
  if (boxes[0].text.isEmpty()) return what + ": an empty error box";
  if (Panels(form_) != panelsBefore_) return what + ": an error changed the status panels";
  if (data.State() == TDataSetState::dsSetKey) {
    if (!mayLeaveKeyEditing) return what + ": left the dataset editing a key";
    return ProbeAfterKeyEditing();
  }
  if (data.State() != TDataSetState::dsBrowse) return what + ": left the dataset editing";
  return {};
}

// A key refused while a Goto search wrote it stays being edited; the next thing the user does
// must still work. Here: Locate with an empty grid, which finds the view's first record.
QString TTarnwickDriver::ProbeAfterKeyEditing() {
  const std::size_t boxes = Recorder().shown.size();
  form_.ClearGridBtn->click();
  form_.LocateBtn->click();
  if (Recorder().shown.size() != boxes)
    return "after key editing, Locate failed: " + Quoted(Recorder().shown.back().text);
  if (form_.ClientDataSet1.State() != TDataSetState::dsBrowse)
    return QStringLiteral("after key editing, Locate left the dataset editing");
  if (form_.StatusBar1->PanelText(3) != QStringLiteral("Match located at record 1"))
    return "after key editing, Locate reported " + Quoted(form_.StatusBar1->PanelText(3));
  return {};
}

QString TTarnwickDriver::PickIndex() {
  const int field = typed_.Below(form_.IndexOnComboBox->count());
  form_.IndexOnComboBox->setCurrentIndex(field);
  emit form_.IndexOnComboBox->activated(field);
  const QString what = "Index on " + form_.IndexOnComboBox->itemText(field);
  what_ = what;
  if (!BoxesSince(boxesBefore_).empty()) return what + ": " + Quoted(Recorder().shown.back().text);
  if (form_.ClientDataSet1.IndexFieldNames() !=
      form_.IndexOnComboBox->itemText(field).toStdString())
    return what + ": the index did not follow";
  tally_.Count(QStringLiteral("Index on"), 0);
  return {};
}

QString TTarnwickDriver::SingleSearch() {
  static const std::array<QString, 5> kButtons = {"ScanBtn", "FindKeyBtn", "FindNearestBtn",
                                                  "GotoKeyBtn", "GotoNearestBtn"};
  const QString button = kButtons[static_cast<std::size_t>(typed_.Below(5))];
  const QString field = form_.IndexOnComboBox->currentText();
  const QString text = TypeInto(
      *form_.ScanForEdit, typed_.Near(samples_.Of(field, typed_.Below(99))), typed_.Chance(0.3));
  form_.findChild<QPushButton*>(button)->click();
  const bool nearest = button.contains("Nearest");
  const TClientDataSet& data = form_.ClientDataSet1;
  const QString at = " found at record " + QString::number(data.RecNo());
  // Found or not is the dataset's business; the report must say which, with the text as typed.
  const QString panel = form_.StatusBar1->PanelText(3);
  const QString report = nearest                        ? "The nearest match to " + text + at
                         : panel == text + " not found" ? panel
                                                        : text + at;
  const QString what =
      QStringLiteral("%1 on index '%2' (field shown '%3') with %4")
          .arg(button, QString::fromStdString(data.IndexFieldNames()), field, Quoted(text));
  what_ = what;
  const bool notFound =
      BoxesSince(boxesBefore_).empty() && !nearest && panel == text + " not found";
  if (notFound && button == "ScanBtn" && data.RecNo() != data.RecordCount())
    return what + ": a scan that found nothing did not end on the last record";
  if (notFound && button != "ScanBtn" && data.RecNo() != recNoBefore_)
    return what + ": a key search that found nothing moved the cursor";
  return Checked(button, what, report, button.startsWith("Goto"));
}

QString TTarnwickDriver::Criteria() {
  const QStringList names = samples_.FieldNames();
  TStringGrid& grid = *form_.StringGrid1;
  const bool keyByKey = typed_.Chance(0.2);
  const int keys = typed_.Below(typed_.Chance(0.1) ? kCriteriaRows + 1 : 4);
  const int results = typed_.Below(4);
  QStringList rows;
  for (int row = 1; row <= kCriteriaRows; ++row) {
    QString key, value, result;
    if (row <= keys) {
      key = typed_.Chance(0.05) ? QString() : typed_.FieldName(names);
      value = typed_.Chance(0.1) ? QString()
                                 : typed_.Near(samples_.Of(key.trimmed(), typed_.Below(99)));
    } else if (typed_.Chance(0.1)) {
      value = typed_.Any();  // more values than names
    }
    if (row <= results) result = typed_.FieldName(names);
    TypeCell(grid, 0, row, key, keyByKey);
    TypeCell(grid, 1, row, value, keyByKey);
    TypeCell(grid, 2, row, result, keyByKey);
    if (!key.isEmpty() || !value.isEmpty() || !result.isEmpty())
      rows << Quoted(key) + "|" + Quoted(value) + "|" + Quoted(result);
  }
  const bool locate = typed_.Chance(0.5);
  (locate ? form_.LocateBtn : form_.LookupBtn)->click();
  const TClientDataSet& data = form_.ClientDataSet1;
  const QString what =
      (locate ? "Locate with" : "Lookup with") + QStringLiteral(" rows ") + rows.join(", ");
  what_ = what;
  QString report = form_.StatusBar1->PanelText(3);
  if (locate) {
    if (report != "No match located")
      report = "Match located at record " + QString::number(data.RecNo());
    else if (data.RecNo() != recNoBefore_)
      return what + ": no match, yet the cursor moved";
  } else if (data.RecNo() != recNoBefore_) {
    return what + ": Lookup moved the cursor";
  }
  return Checked(locate ? "Locate" : "Lookup", what, report, false);
}

QString TTarnwickDriver::ClearGrid() {
  what_ = QStringLiteral("Clear Grid");
  form_.ClearGridBtn->click();
  const TStringGrid& grid = *form_.StringGrid1;
  for (int row = 1; row < grid.RowCount(); ++row)
    for (int col = 0; col < 3; ++col)
      if (!grid.Cell(col, row).isEmpty()) return QStringLiteral("Clear Grid left a cell filled");
  if (grid.Cell(0, 0) != "Search in Field" || grid.Col() != 0 || grid.Row() != 1)
    return QStringLiteral("Clear Grid touched the header or did not go to row 1");
  tally_.Count(QStringLiteral("Clear Grid"), 0);
  return BoxesSince(boxesBefore_).empty() ? QString() : QStringLiteral("Clear Grid showed a box");
}

QString TTarnwickDriver::CloseAndOpen() {
  what_ = QStringLiteral("File > Close, Open");
  form_.Close1->trigger();
  if (form_.ClientDataSet1.Active() || form_.ScanBtn->isEnabled())
    return QStringLiteral("File > Close left the table open");
  form_.Open1->trigger();
  if (!BoxesSince(boxesBefore_).empty())
    return "File > Close, Open: " + Quoted(Recorder().shown.back().text);
  if (!form_.ClientDataSet1.Active() || form_.ClientDataSet1.RecordCount() != records_)
    return QStringLiteral("File > Open did not bring the whole table back");
  tally_.Count(QStringLiteral("File > Close, Open"), 0);
  return {};
}

QString TTarnwickDriver::Tally() const { return tally_.Lines().join("; "); }

}  // namespace

class HostileTarnwick : public QObject {
  Q_OBJECT

 private slots:
  void typedInputsLoseNothing();
};

void HostileTarnwick::typedInputsLoseNothing() {
  RunHostileInputs<TForm1, TTarnwickDriver>(QStringLiteral("Tarnwick"), kRecords,
                                            InputCount(kDefaultInputs), [](TForm1&) {});
}

QTEST_MAIN(HostileTarnwick)
#include "HostileTarnwick.moc"
