/*
 * Writes a small customer table into a scratch folder, opens the window on it and offers helpers
 * that work its controls and read back its state. A TStartedForm writes its table first, because
 * the form runs its start-up inside its constructor. The recorder, the tick source and the program
 * path are shared by the whole process, so Start sets them again for each form.
 */
#include "FormFixture.h"

#include <QPushButton>
#include <QTest>
#include <optional>

#include "Application.h"
#include "StatusBar.h"
#include "Stopwatch.h"
#include "StringGrid.h"

namespace {

// Only lastName, joinDate and creditLimit may be missing; the other texts go into the table
// unchecked.
struct Customer {
  int custNo;
  const char* lastName;  // nullptr: null
  const char* firstName;
  const char* city;
  const char* state;
  const char* joinDate;  // nullptr: null
  std::optional<int> creditLimit;
};

// Tests without an index expect this order, as in 7, 3, 9, 8, 10 for Texas, so moving a row breaks
// them.
const Customer kCustomers[] = {
    {7, "Smith", "Anna", "Austin", "TX", "2003-07-15", 1000},
    {3, "Jones", "Bob", "Dallas", "TX", "2001-02-10", 2500},
    {9, "Brown", "Carl", "Austin", "TX", nullptr, 500},
    {1, "Smith", "Dora", "Boston", "MA", "2000-01-05", 1500},
    {5, "Adams", "Eve", "Denver", "CO", "2004-03-01", 3000},
    {2, "smith", "Finn", "Denver", "CO", "2002-11-20", std::nullopt},
    {8, "Clark", "Gus", "Austin", "TX", "2005-05-05", 2000},
    {4, "Jones", "Hana", "Boston", "MA", "2006-06-06", 1000},
    {6, nullptr, "Ivan", "Salem", "OR", "2001-09-09", 700},
    {10, "Baker", "Jill", "Austin", "TX", "2003-07-15", 1000},
};

}  // namespace

QString TProgramFolder::ExePath() const { return scratch_.ExeName(QStringLiteral("Ollivane")); }
QString TProgramFolder::ExeFolder() const { return scratch_.Root() + QStringLiteral("/bin/"); }
QString TProgramFolder::TablePath() const { return scratch_.DataPath(); }

// The fields must stand in the same order as the values pushed for each row below.
void TProgramFolder::WriteTable() const {
  TTableRows table{{{"CustNo", TFieldType::ftInteger},
                    {"LastName", TFieldType::ftString, 20},
                    {"FirstName", TFieldType::ftString, 20},
                    {"City", TFieldType::ftString, 20},
                    {"State", TFieldType::ftString, 2},
                    {"JoinDate", TFieldType::ftDate},
                    {"Credit Limit", TFieldType::ftInteger}},
                   {}};
  for (const Customer& customer : kCustomers)
    table.rows.push_back({customer.custNo,
                          customer.lastName ? Variant(customer.lastName) : Variant(),
                          customer.firstName, customer.city, customer.state,
                          customer.joinDate ? IsoDate(customer.joinDate) : Variant(),
                          customer.creditLimit ? Variant(*customer.creditLimit) : Variant()});
  WriteTable(table);
}

void TProgramFolder::WriteTable(const TTableRows& table) const { scratch_.Write(table); }

// Passing false leaves the folder without a table, so start-up runs with none to open.
TStartedForm::TStartedForm(bool withTable) {
  if (withTable) folder.WriteTable();
  Start();
}

TStartedForm::TStartedForm(const TTableRows& table) {
  folder.WriteTable(table);
  Start();
}

void TStartedForm::Start() {
  Recorder().Clear();
  // The counter lives inside the lambda, so each form starts again at 1000.
  SetTickSource([next = std::uint32_t{1000}]() mutable { return next++; });
  // Must precede the form, which gets no table name and so looks for the sample table relative to
  // this path.
  Application().SetExeName(folder.ExePath());
  form = std::make_unique<TForm1>();
  RunPendingEvents();  // the window as it first shows
}

// Follows the index, range and filter in force, since record numbers count within the current
// view.
QStringList ViewColumn(TClientDataSet& dataSet, const char* field) {
  const int column = dataSet.FieldByName(field).Index();
  QStringList values;
  for (int recNo = 1; recNo <= dataSet.RecordCount(); ++recNo)
    values << QString::fromStdString(dataSet.CellText(recNo, column));
  return values;
}

QString CurrentCustNo(TClientDataSet& dataSet) {
  return QString::fromStdString(dataSet.FieldByName("CustNo").AsString());
}

void ChooseIndex(TForm1& form, const QString& names) {
  // Queued before the click, because the dialog asks for its answer during it.
  Recorder().QueueInput(true, names);
  form.SelectIndexBtn->click();
}

// Row 0 holds the headings, hence i + 1. Cells beyond the given lists keep their contents.
void FillRange(TForm1& form, const QStringList& starts, const QStringList& ends) {
  for (int i = 0; i < starts.size(); ++i) form.StringGrid1->SetCell(1, i + 1, starts[i]);
  for (int i = 0; i < ends.size(); ++i) form.StringGrid1->SetCell(2, i + 1, ends[i]);
}

QStringList GridNames(const TForm1& form) {
  QStringList names;
  for (int row = 1; row < form.StringGrid1->RowCount(); ++row)
    names << form.StringGrid1->Cell(0, row);
  return names;
}

QStringList TimingPanels(const TForm1& form) {
  return {form.StatusBar1->PanelText(0), form.StatusBar1->PanelText(1),
          form.StatusBar1->PanelText(2)};
}

bool ShowActive(TForm1& form) {
  form.show();
  form.activateWindow();
  return QTest::qWaitForWindowActive(&form);
}
