#include "main.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

#include "ClientDataSet.h"
#include "Controls.h"
#include "DesktopDates.h"
#include "EventBridge.h"
#include "SearchHow.h"
#include "StatusBar.h"
#include "StringGrid.h"
#include "SysUtils.h"

namespace {

const TFrameLayout kTarnwick{
    .caption = "ClientDataSet Search Demonstration",
    .clientSize = QSize(667, 410),
    .centred = false,
    .panel1Height = 141,
    .statusPanelWidths = {120, 120, 225, 50},
    .programName = "Tarnwick",
    .aboutLine = "Demonstration of how to search a ClientDataSet for data.",
};

constexpr int kOutcomePanel = 3;
// The criteria columns are read down to this row at most; the grid itself ends sooner.
constexpr int kLastCriteriaRow = 20;
constexpr int kKeyFieldCol = 0;
constexpr int kKeyValueCol = 1;
constexpr int kResultFieldCol = 2;

// A value as typed, its spaces showing.
QString Quoted(const QString& text) { return '"' + text + '"'; }

struct NameList {
  std::string names;  // joined by ';'
  int count = 0;
};

// Names from a grid column, row 1 down to the first empty cell or `lastRow`.
NameList ReadNameColumn(const TStringGrid& grid, int col, int lastRow) {
  NameList list;
  for (int row = 1; row <= lastRow; ++row) {
    const QString cell = grid.Cell(col, row);
    if (cell.isEmpty()) break;
    if (list.count++ > 0) list.names += ';';
    list.names += cell.toStdString();
  }
  return list;
}

}  // namespace

TForm1::TForm1(QWidget* parent) : TFormFrame(kTarnwick, parent) {
  CreateIndexControls();
  CreateCriteriaControls();
  SetTabOrder();
  ConnectHandlers();
  FormCreate();
}

void TForm1::CreateIndexControls() {
  Label1 = NewLabel(Panel2, "Label1", QStringLiteral("Index On "), QRect(10, 5, 46, 13));
  IndexOnComboBox = NewComboBox(Panel2, "IndexOnComboBox", Label1, QRect(9, 24, 157, 21));
  Label2 = NewLabel(Panel2, "Label2", QStringLiteral("Scan For (on indexed field)"),
                    QRect(10, 51, 126, 13));
  ScanForEdit = NewEdit(Panel2, "ScanForEdit", Label2, QRect(10, 74, 153, 21));

  // Created in the designed component order, which is the order in which they are switched.
  ScanBtn = NewButton(Panel2, "ScanBtn", QStringLiteral("Start Scan"), QRect(13, 105, 75, 25));
  FindKeyBtn = NewButton(Panel2, "FindKeyBtn", QStringLiteral("Find Key"), QRect(174, 73, 75, 25));
  FindNearestBtn =
      NewButton(Panel2, "FindNearestBtn", QStringLiteral("Find Nearest"), QRect(173, 108, 75, 25));
  GotoNearestBtn =
      NewButton(Panel2, "GotoNearestBtn", QStringLiteral("Goto Nearest"), QRect(253, 108, 75, 25));
  GotoKeyBtn = NewButton(Panel2, "GotoKeyBtn", QStringLiteral("Goto Key"), QRect(254, 72, 75, 25));
}

void TForm1::CreateCriteriaControls() {
  LocateBtn = NewButton(Panel4, "LocateBtn", QStringLiteral("Locate"), QRect(6, 5, 83, 28));
  LookupBtn = NewButton(Panel4, "LookupBtn", QStringLiteral("Lookup"), QRect(98, 5, 83, 28));
  ClearGridBtn =
      NewButton(Panel4, "ClearGridBtn", QStringLiteral("Clear Grid"), QRect(194, 7, 75, 25));

  StringGrid1 = new TStringGrid(Panel4);
  StringGrid1->setObjectName("StringGrid1");
  StringGrid1->setAccessibleName("Search criteria");
  StringGrid1->SetColCount(3);
  StringGrid1->SetRowCount(10);
  StringGrid1->SetFixedRows(1);
  StringGrid1->SetFixedCols(0);
  StringGrid1->SetColWidths({88, 95, 127});
  // Bottom-aligned at its designed height, as wide as the pane: the layout manages only the
  // grid, so the buttons keep their absolute places above it.
  StringGrid1->setFixedHeight(100);
  auto* gridPlace = new QVBoxLayout(Panel4);
  gridPlace->setContentsMargins(0, 0, 0, 0);
  gridPlace->addStretch();
  gridPlace->addWidget(StringGrid1);
}

void TForm1::SetTabOrder() {
  QWidget* const chain[] = {IndexOnComboBox, ScanForEdit,    ScanBtn,    FindKeyBtn,
                            FindNearestBtn,  GotoNearestBtn, GotoKeyBtn, LocateBtn,
                            LookupBtn,       ClearGridBtn,   StringGrid1};
  for (size_t i = 1; i < std::size(chain); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void TForm1::ConnectHandlers() {
  ClientDataSet1.AfterOpen = [this] { ClientDataSet1AfterOpen(); };
  ClientDataSet1.AfterClose = [this] { ClientDataSet1AfterClose(); };
  // activated, not currentIndexChanged: only the user's choice changes the index, not the
  // program selecting the first entry after the table opens.
  ConnectHandler(IndexOnComboBox, &QComboBox::activated, this, &TForm1::IndexOnComboBoxChange);
  ConnectTimed(ScanBtn, this, &TForm1::ScanBtnClick);
  ConnectTimed(FindKeyBtn, this, &TForm1::FindKeyBtnClick);
  ConnectTimed(FindNearestBtn, this, &TForm1::FindNearestBtnClick);
  ConnectTimed(GotoNearestBtn, this, &TForm1::GotoNearestBtnClick);
  ConnectTimed(GotoKeyBtn, this, &TForm1::GotoKeyBtnClick);
  ConnectTimed(LocateBtn, this, &TForm1::LocateBtnClick);
  ConnectTimed(LookupBtn, this, &TForm1::LookupBtnClick);
  ConnectHandler(ClearGridBtn, &QPushButton::clicked, this, &TForm1::ClearGridBtnClick);
}

void TForm1::FormCreate() {
  RunStartUp([this] {
    StringGrid1->SetCell(kKeyFieldCol, 0, "Search in Field");
    StringGrid1->SetCell(kKeyValueCol, 0, "Search For (in Field)");
    StringGrid1->SetCell(kResultFieldCol, 0, "Return Field (Lookup only)");
  });
}

void TForm1::ClientDataSet1AfterOpen() {
  Close1->setEnabled(true);
  Open1->setEnabled(false);
  EnableButtons();
  IndexOnComboBox->clear();
  for (int i = 0; i < ClientDataSet1.FieldCount(); ++i)
    IndexOnComboBox->addItem(QString::fromStdString(ClientDataSet1.Fields(i).FieldName()));
  IndexOnComboBox->setCurrentIndex(0);
}

void TForm1::ClientDataSet1AfterClose() {
  Close1->setEnabled(false);
  Open1->setEnabled(true);
  DisableButtons();
}

void TForm1::IndexOnComboBoxChange() {
  ClientDataSet1.SetIndexFieldNames(IndexOnComboBox->currentText().toStdString());
}

TField& TForm1::ChosenField() { return ClientDataSet1.Fields(IndexOnComboBox->currentIndex()); }

QString TForm1::SearchInput() const {
  return Quoted(ScanForEdit->text()) + " in " + IndexOnComboBox->currentText() + "; " +
         IndexInForce();
}

QString TForm1::CriteriaInput(const std::string& keyFields, const Variant& keyValues,
                              const std::string& resultFields) const {
  QStringList values;
  for (int i = 0; i <= keyValues.HighBound(); ++i)
    values << Quoted(QString::fromStdString(VarToStr(keyValues[i])));
  QString input = QString::fromStdString(keyFields) + " = " + values.join(';');
  if (!resultFields.empty()) input += "; return " + QString::fromStdString(resultFields);
  return input + "; " + IndexInForce();
}

void TForm1::ReportSearch(bool found) {
  const QString text = ScanForEdit->text();
  StatusBar1->SetPanelText(
      kOutcomePanel, found ? text + " found at record " + QString::number(ClientDataSet1.RecNo())
                           : text + " not found");
}

void TForm1::ReportNearest() {
  StatusBar1->SetPanelText(kOutcomePanel, "The nearest match to " + ScanForEdit->text() +
                                              " found at record " +
                                              QString::number(ClientDataSet1.RecNo()));
}

void TForm1::ScanBtnClick() {
  NoteInput(SearchInput());
  bool found = false;
  {
    const TControlsDisabledScope controlsOff(ClientDataSet1);
    StartTiming();
    ClientDataSet1.First();
    const TField& field = ChosenField();
    // A date may be typed as the desktop writes dates; the comparison is the runtime's.
    const Variant searchFor(FieldValueText(field.DataType(), ScanForEdit->text()));
    while (!ClientDataSet1.Eof()) {
      if (field.ValueEquals(searchFor)) {
        found = true;
        break;
      }
      ClientDataSet1.Next();
    }
    EndTiming();
  }
  NoteHow(CursorScanHowText(found ? ClientDataSet1.RecNo() : ClientDataSet1.RecordCount()));
  ReportSearch(found);
}

void TForm1::FindKeyBtnClick() {
  NoteInput(SearchInput());
  StartTiming();
  const bool found = ClientDataSet1.FindKey(IndexKeyValues(ClientDataSet1, {ScanForEdit->text()}));
  EndTiming();
  ReportSearch(found);
}

void TForm1::FindNearestBtnClick() {
  NoteInput(SearchInput());
  StartTiming();
  ClientDataSet1.FindNearest(IndexKeyValues(ClientDataSet1, {ScanForEdit->text()}));
  EndTiming();
  ReportNearest();
}

void TForm1::GotoKeyBtnClick() {
  NoteInput(SearchInput());
  StartTiming();
  ClientDataSet1.SetKey();
  TField& keyField = ChosenField();
  keyField.SetAsString(FieldValueText(
      keyField.DataType(), QString::fromStdString(Trim(ScanForEdit->text().toStdString()))));
  const bool found = ClientDataSet1.GotoKey();
  EndTiming();
  ReportSearch(found);
}

void TForm1::GotoNearestBtnClick() {
  NoteInput(SearchInput());
  StartTiming();
  ClientDataSet1.SetKey();
  TField& keyField = ChosenField();
  keyField.SetAsString(FieldValueText(keyField.DataType(), ScanForEdit->text()));
  ClientDataSet1.GotoNearest();
  EndTiming();
  ReportNearest();
}

int TForm1::GetKeyFields(std::string& keyFields) const {
  NameList list = ReadNameColumn(*StringGrid1, kKeyFieldCol, kLastCriteriaRow);
  keyFields = std::move(list.names);
  return list.count;
}

Variant TForm1::GetKeyValues(int count) const {
  Variant values = Variant::CreateArray(count);
  for (int i = 0; i < count; ++i)
    values[i] = Variant(StringGrid1->Cell(kKeyValueCol, i + 1).toStdString());
  return values;
}

std::string TForm1::GetResultFields() const {
  return ReadNameColumn(*StringGrid1, kResultFieldCol, StringGrid1->RowCount() - 1).names;
}

void TForm1::LocateBtnClick() {
  std::string keyFields;
  const int count = GetKeyFields(keyFields);
  const Variant typed = GetKeyValues(count);
  const Variant keyValues = LocateKeyValues(ClientDataSet1, keyFields, typed);
  NoteInput(CriteriaInput(keyFields, typed, {}));
  StartTiming();
  const bool found = ClientDataSet1.Locate(keyFields, keyValues, TLocateOptions{});
  EndTiming();
  StatusBar1->SetPanelText(
      kOutcomePanel, found ? "Match located at record " + QString::number(ClientDataSet1.RecNo())
                           : QString("No match located"));
}

void TForm1::LookupBtnClick() {
  std::string keyFields;
  const int count = GetKeyFields(keyFields);
  const Variant typed = GetKeyValues(count);
  const Variant keyValues = LocateKeyValues(ClientDataSet1, keyFields, typed);
  const std::string resultFields = GetResultFields();
  NoteInput(CriteriaInput(keyFields, typed, resultFields));
  StartTiming();
  const Variant result = ClientDataSet1.Lookup(keyFields, keyValues, resultFields);
  EndTiming();
  // Values in their string form, dates as the desktop writes them.
  QString report;
  if (result.IsNull()) {
    report = "Lookup record not found";
  } else if (result.IsArray()) {
    report = "Lookup result: " + DisplayText(result[0]);
    for (int i = 1; i <= result.HighBound(); ++i) report += ";" + DisplayText(result[i]);
  } else {
    report = DisplayText(result);
  }
  StatusBar1->SetPanelText(kOutcomePanel, report);
}

void TForm1::ClearGridBtnClick() {
  const int lastRow = std::min(StringGrid1->RowCount() - 1, kLastCriteriaRow - 1);
  for (int col = kKeyFieldCol; col <= kResultFieldCol; ++col)
    for (int row = 1; row <= lastRow; ++row) StringGrid1->SetCell(col, row, QString());
  StringGrid1->SetCurrentCell(kKeyFieldCol, 1);
}
