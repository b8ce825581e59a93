// The criteria grid: Locate and Lookup on the key fields and values it names, and Clear Grid.
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>

#include "ClientDataSet.h"
#include "Controls.h"
#include "DesktopValues.h"
#include "EventBridge.h"
#include "StatusBar.h"
#include "StringGrid.h"
#include "main.h"

namespace {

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

void TForm1::BuildCriteriaControls() {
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

  ConnectTimed(LocateBtn, this, &TForm1::LocateBtnClick);
  ConnectTimed(LookupBtn, this, &TForm1::LookupBtnClick);
  ConnectHandler(ClearGridBtn, &QPushButton::clicked, this, &TForm1::ClearGridBtnClick);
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

QString TForm1::CriteriaInput(const std::string& keyFields, const Variant& keyValues,
                              const std::string& resultFields) const {
  QStringList values;
  for (int i = 0; i <= keyValues.HighBound(); ++i)
    values << Quoted(QString::fromStdString(VarToStr(keyValues[i])));
  QString input = QString::fromStdString(keyFields) + " = " + values.join(';');
  if (!resultFields.empty()) input += "; return " + QString::fromStdString(resultFields);
  return input + "; " + IndexInForce();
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
  // Values in their string form, dates and floats as the desktop writes them.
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
