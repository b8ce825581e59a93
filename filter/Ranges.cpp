// Ranges: Set Range passes both bounds in one call, Apply Range writes them field by field in
// the dataset's key-editing states; Cancel Range lifts the range; Clear Grid empties the values.
#include <QCheckBox>
#include <QEvent>
#include <QPushButton>
#include <QStringList>
#include <algorithm>
#include <vector>

#include "Application.h"
#include "Controls.h"
#include "DesktopValues.h"
#include "EventBridge.h"
#include "StringGrid.h"
#include "SysUtils.h"
#include "main.h"

namespace {

const QString kNoIndex = QStringLiteral("Set index field names before trying to set a range");
const QString kNoRange = QStringLiteral("Enter a range");
constexpr int kMaxSetRangeFields = 5;

// Range grid columns; row r (from 1) belongs to the r-th index field.
constexpr int kNameCol = 0;
constexpr int kStartCol = 1;
constexpr int kEndCol = 2;

}  // namespace

void TForm1::BuildRangeControls() {
  SetRangeBtn =
      NewButton(Panel2, "SetRangeBtn", QStringLiteral("Set Range"), QRect(13, 57, 150, 25));
  ApplyRangeBtn =
      NewButton(Panel2, "ApplyRangeBtn", QStringLiteral("Apply Range"), QRect(173, 57, 150, 25));
  CancelRangeBtn =
      NewButton(Panel2, "CancelRangeBtn", QStringLiteral("Cancel Range"), QRect(13, 88, 101, 25));
  // The dataset takes KeyExclusive only while a bound is being edited, and no bound is being
  // edited between clicks, so a click only keeps the tick: Set Range and Apply Range pass the
  // ticked state to both bounds of the range they set.
  KeyExclusiveCheckBox = NewCheckBox(Panel2, "KeyExclusiveCheckBox",
                                     QStringLiteral("Key Exclusive"), QRect(174, 93, 133, 17));

  StringGrid1 = new TStringGrid(Panel4);
  StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
  StringGrid1->setAccessibleName(QStringLiteral("Range"));
  StringGrid1->SetColCount(3);
  StringGrid1->SetRowCount(10);
  StringGrid1->SetFixedCols(0);
  StringGrid1->SetColWidths({88, 95, 127});
  Panel4->installEventFilter(this);
  PlaceStringGrid();
  ClearGridBtn =
      NewButton(Panel4, "ClearGridBtn", QStringLiteral("Clear Grid"), QRect(254, 254, 75, 25));

  ConnectTimed(SetRangeBtn, this, &TForm1::SetRangeBtnClick);
  ConnectTimed(ApplyRangeBtn, this, &TForm1::ApplyRangeBtnClick);
  ConnectHandler(CancelRangeBtn, &QPushButton::clicked, this, &TForm1::CancelRangeBtnClick);
  ConnectHandler(ClearGridBtn, &QPushButton::clicked, this, &TForm1::ClearGridBtnClick);
}

void TForm1::PlaceStringGrid() {
  const QRect client = Panel4->contentsRect();
  StringGrid1->setGeometry(client.left(), client.top(), client.width(), 249);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Panel4 && event->type() == QEvent::Resize) PlaceStringGrid();
  return TFormFrame::eventFilter(watched, event);
}

int TForm1::CountRangeRows() const {
  // An empty cell ends a column's count; a cell of spaces is filled. Cells past the last row
  // read as empty.
  const auto filledFromTop = [this](int col) {
    int row = 1;
    while (!StringGrid1->Cell(col, row).isEmpty()) ++row;
    return row - 1;
  };
  return std::max(filledFromTop(kStartCol), filledFromTop(kEndCol));
}

QString TForm1::RangeInput(int rows) const {
  const auto bound = [this, rows](int col) {
    QStringList values;
    for (int row = 1; row <= rows; ++row) values << '"' + StringGrid1->Cell(col, row) + '"';
    return values.join(';');
  };
  QString input = IndexInForce() + QStringLiteral(" from ") + bound(kStartCol) +
                  QStringLiteral(" to ") + bound(kEndCol);
  if (KeyExclusiveCheckBox->isChecked()) input += QStringLiteral("; key exclusive");
  return input;
}

void TForm1::SetRangeBtnClick() {
  if (ClientDataSet1.IndexFieldNames().empty()) return ShowMessage(kNoIndex);
  const int rows = CountRangeRows();
  if (rows == 0) return ShowMessage(kNoRange);
  if (rows > kMaxSetRangeFields)
    return ShowMessage(
        QStringLiteral("This example project limited to a maximum of 5 fields in a range"));

  NoteInput(RangeInput(rows));
  StartTiming();
  // Untrimmed and by position in the index: the values go through each field's text conversion.
  std::vector<QString> startTexts, endTexts;
  for (int row = 1; row <= rows; ++row) {
    endTexts.push_back(StringGrid1->Cell(kEndCol, row));
    startTexts.push_back(StringGrid1->Cell(kStartCol, row));
  }
  // Dates and numbers may be typed as the desktop writes them.
  const std::vector<Variant> startValues = IndexKeyValues(ClientDataSet1, startTexts);
  const std::vector<Variant> endValues = IndexKeyValues(ClientDataSet1, endTexts);
  const bool exclusive = KeyExclusiveCheckBox->isChecked();
  ClientDataSet1.SetRange(startValues, endValues, exclusive, exclusive);
  EndTiming();
  CancelRangeBtn->setEnabled(true);
}

void TForm1::ApplyRangeBtnClick() {
  if (ClientDataSet1.IndexFieldNames().empty()) return ShowMessage(kNoIndex);
  const int rows = CountRangeRows();
  if (rows == 0) return ShowMessage(kNoRange);

  NoteInput(RangeInput(rows));
  StartTiming();
  // Trimmed and by the field names in the grid: the values go through each field's variant
  // conversion, and the bound covers every index field, unwritten ones staying empty.
  const bool exclusive = KeyExclusiveCheckBox->isChecked();
  const auto writeBound = [&](int col) {
    ClientDataSet1.SetKeyExclusive(exclusive);
    for (int row = 1; row <= rows; ++row) {
      TField& field = ClientDataSet1.FieldByName(StringGrid1->Cell(kNameCol, row).toStdString());
      const QString value = QString::fromStdString(Trim(StringGrid1->Cell(col, row).toStdString()));
      field.SetAsVariant(FieldVariantValue(field, value));
    }
  };
  ClientDataSet1.SetRangeStart();
  writeBound(kStartCol);
  ClientDataSet1.SetRangeEnd();
  writeBound(kEndCol);
  ClientDataSet1.ApplyRange();
  EndTiming();
  CancelRangeBtn->setEnabled(true);
}

void TForm1::CancelRangeBtnClick() {
  ClientDataSet1.CancelRange();
  CancelRangeBtn->setEnabled(false);
}

void TForm1::ClearGridBtnClick() {
  // Only the values: the names, the headers, the current cell and any range in force stay.
  for (int row = 1; row < StringGrid1->RowCount(); ++row) {
    StringGrid1->SetCell(kStartCol, row, QString());
    StringGrid1->SetCell(kEndCol, row, QString());
  }
}
