// Choosing the index: the dialog, tidying and checking the typed list, applying it, and the
// range grid's column of index field names.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <string>

#include "Application.h"
#include "Controls.h"
#include "EventBridge.h"
#include "StringGrid.h"
#include "StringList.h"
#include "SysUtils.h"
#include "main.h"

namespace {

// Split as the dataset reads a field-name list, so that what is checked is what it will use.
TStringList SplitFieldNames(const QString& text) {
  TStringList names;
  names.Delimiter = ';';
  names.QuoteChar = '"';
  names.StrictDelimiter = false;
  names.SetDelimitedText(text.toStdString());
  return names;
}

// True when every item names a field; an empty item names none.
bool IndexFieldsAreValid(TClientDataSet& dataSet, const QString& text) {
  const TStringList names = SplitFieldNames(text);
  return std::all_of(names.Items().begin(), names.Items().end(),
                     [&](const std::string& name) { return dataSet.FindField(name) != nullptr; });
}

// One pass of StringReplace can leave a new match behind (" ; ;" -> " ;;"), so repeat.
std::string ReplaceUntilGone(std::string text, const std::string& from, const std::string& to) {
  while (text.find(from) != std::string::npos) text = StringReplace(text, from, to);
  return text;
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
  std::string tidied = ReplaceUntilGone(answer.toStdString(), " ;", ";");
  tidied = ReplaceUntilGone(std::move(tidied), "; ", ";");
  const QString result = QString::fromStdString(tidied);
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
  ClientDataSet1.SetIndexFieldNames(IndexFieldNamesEdit->text().toStdString());
  ShowIndexFieldsInGrid();
}

void TForm1::ShowIndexFieldsInGrid() {
  const TStringList names = SplitFieldNames(IndexFieldNamesEdit->text());
  const int count = names.Count();
  // The grid keeps one data row below its header even with no index.
  StringGrid1->SetRowCount(std::max(count, 1) + 1);
  if (count == 0) StringGrid1->SetCell(0, 1, QString());
  for (int i = 0; i < count; ++i) StringGrid1->SetCell(0, i + 1, QString::fromStdString(names[i]));
}
