// Choosing the index: the dialog, tidying and checking the typed list, applying it, and the
// range grid's column of index field names.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <string>
#include <vector>

#include "Application.h"
#include "Controls.h"
#include "EventBridge.h"
#include "IndexListText.h"
#include "StringGrid.h"
#include "main.h"

namespace {

// True when every item names a field; an empty item names none.
bool IndexFieldsAreValid(TClientDataSet& dataSet, const QString& text) {
  const std::vector<std::string> names = SplitIndexDialogList(text.toStdString());
  return std::all_of(names.begin(), names.end(),
                     [&](const std::string& name) { return dataSet.FindField(name) != nullptr; });
}

}  // namespace

void TForm1::BuildIndexControls() {
  Label1 = NewLabel(Panel2, "Label1", QStringLiteral("Index On "), QRect(10, 5, 46, 13));
  IndexFieldNamesEdit = NewEdit(Panel2, "IndexFieldNamesEdit", Label1, QRect(12, 23, 210, 21));
  IndexFieldNamesEdit->setReadOnly(true);
  IndexFieldNamesEdit->setToolTip(QStringLiteral("ReadOnly. Use Select Index to change"));
  SelectIndexBtn =
      NewButton(Panel2, "SelectIndexBtn", QStringLiteral("Select Index"), QRect(236, 23, 87, 25));

  ConnectHandler(SelectIndexBtn, &QPushButton::clicked, this, &TForm1::SelectIndexBtnClick);
  // textChanged, not textEdited: the box is read-only, so its text changes only when Select
  // Index replaces it, and that replacement is what applies the index.
  ConnectHandler(IndexFieldNamesEdit, &QLineEdit::textChanged, this,
                 &TForm1::IndexFieldNamesEditChange);
}

QString TForm1::AskIndexFieldNames(const QString& current) {
  QString answer = current;
  if (!InputQuery(QStringLiteral("Enter index field(s) [ex: field1;field2]"),
                  QStringLiteral("Index on"), answer))
    return current;
  const QString result = QString::fromStdString(TidyIndexDialogAnswer(answer.toStdString()));
  if (!IndexFieldsAreValid(ClientDataSet1, result)) throw EBadFieldInIndex();
  return result;
}

void TForm1::SelectIndexBtnClick() {
  const QString names = AskIndexFieldNames(IndexFieldNamesEdit->text());
  if (names == IndexFieldNamesEdit->text()) return;
  // Replacing the text runs IndexFieldNamesEditChange at once, through the event bridge: a list
  // the dataset refuses is reported there and the click still goes on to clear the grid.
  IndexFieldNamesEdit->setReadOnly(false);
  IndexFieldNamesEdit->setText(names);
  IndexFieldNamesEdit->setReadOnly(true);
  ClearGridBtnClick();
}

void TForm1::IndexFieldNamesEditChange() {
  ApplyIndex(IndexFieldNamesEdit->text());
  ShowIndexFieldsInGrid();
}

void TForm1::ShowIndexFieldsInGrid() {
  const std::vector<std::string> names =
      SplitIndexDialogList(IndexFieldNamesEdit->text().toStdString());
  const int count = static_cast<int>(names.size());
  // The grid keeps one data row below its header even with no index.
  StringGrid1->SetRowCount(std::max(count, 1) + 1);
  if (count == 0) StringGrid1->SetCell(0, 1, QString());
  for (int i = 0; i < count; ++i) StringGrid1->SetCell(0, i + 1, QString::fromStdString(names[i]));
}
