/*
 * Starts the program's window on a known table in a scratch folder, and gives tests helpers that
 * act on its form or read back what it shows. A TarnwickWindow writes the table first, then sets
 * the executable's name, installs the recording dialogs, and creates and shows the form last. That
 * order matters because the form looks for its table from the executable's folder at start-up and
 * reports a missing one in a dialog.
 */
#include "Fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QtTest>
#include <algorithm>

#include "Application.h"
#include "FocusWalk.h"
#include "RecordingDialogs.h"
#include "StatusBar.h"
#include "Stopwatch.h"
#include "StringGrid.h"

namespace {

struct Customer {
  const char* lastName;
  int custNo;
  const char* state;
  const char* city;  // nullptr: blank
  double balance;
};

constexpr Customer kCustomers[] = {
    {"Smith", 30, "MA", "Boston", 10.5}, {"Jones", 10, "TX", nullptr, 20},
    {"Smith", 5, "TX", "Austin", 30.25}, {"Adams", 20, "CO", "Denver", 5},
    {"Brown", 40, "TX", "Austin", 0},
};

}  // namespace

QString TProgramFolder::ExePath() const { return scratch_.ExeName("Tarnwick"); }
QString TProgramFolder::ExeFolder() const { return scratch_.Root() + "/bin/"; }
QString TProgramFolder::TablePath() const { return scratch_.DataPath(); }

void TProgramFolder::WriteTable() const {
  TTableRows table{{{"LastName", TFieldType::ftString, 20},
                    {"CustNo", TFieldType::ftInteger},
                    {"State", TFieldType::ftString, 2},
                    {"City", TFieldType::ftString, 20},
                    {"Balance", TFieldType::ftFloat}},
                   {}};
  for (const Customer& customer : kCustomers)
    table.rows.push_back({customer.lastName, customer.custNo, customer.state,
                          customer.city ? Variant(customer.city) : Variant(), customer.balance});
  scratch_.Write(table);
}

void TProgramFolder::WriteTable(const TTableRows& table) const { scratch_.Write(table); }

TarnwickWindow::TarnwickWindow(bool withTable) {
  if (withTable) folder.WriteTable();
  Application().SetExeName(folder.ExePath());
  dialogs = InstallRecordingDialogs();
  form = std::make_unique<TForm1>();
  form->show();
  RunPendingEvents();  // the window as it first shows
}

TarnwickWindow::TarnwickWindow(const TTableRows& table) {
  folder.WriteTable(table);
  Application().SetExeName(folder.ExePath());
  dialogs = InstallRecordingDialogs();
  form = std::make_unique<TForm1>();
  form->show();
  RunPendingEvents();  // the window as it first shows
}

QList<QPushButton*> PushButtons(const TForm1& form) {
  return {form.ScanBtn,    form.FindKeyBtn, form.FindNearestBtn, form.GotoNearestBtn,
          form.GotoKeyBtn, form.LocateBtn,  form.LookupBtn,      form.ClearGridBtn};
}

// With false this asks that every button is off, so a mix of states gives false for either value.
bool AllEnabled(const TForm1& form, bool enabled) {
  const QList<QPushButton*> buttons = PushButtons(form);
  return std::all_of(buttons.begin(), buttons.end(), [enabled](const QPushButton* button) {
    return button->isEnabled() == enabled;
  });
}

void PickIndex(TForm1& form, const QString& fieldName) {
  const int index = form.IndexOnComboBox->findText(fieldName);
  // A failed check returns from this helper only: the test is marked as failed, but the caller
  // runs on.
  QVERIFY2(index >= 0, qPrintable(fieldName));
  form.IndexOnComboBox->setCurrentIndex(index);
  // setCurrentIndex emits no activated signal, so it is raised by hand, even when the entry was
  // already the current one.
  emit form.IndexOnComboBox->activated(index);
}

QPushButton* ButtonNamed(TForm1& form, const QString& name) {
  auto* button = form.findChild<QPushButton*>(name);
  if (!button) qFatal("no button %s", qPrintable(name));
  return button;
}

// Row 0 holds the headers, so "State|TX|LastName" as the first entry fills columns 0 to 2 of row
// 1. An empty part is kept and blanks its cell; rows past the end of the list keep their text.
void FillGrid(TForm1& form, const QStringList& rows) {
  for (int row = 0; row < rows.size(); ++row) {
    const QStringList cells = rows[row].split('|');
    for (int col = 0; col < cells.size(); ++col)
      form.StringGrid1->SetCell(col, row + 1, cells[col]);
  }
}

QStringList Panels(const TForm1& form) {
  QStringList texts;
  for (int i = 0; i < 4; ++i) texts << form.StatusBar1->PanelText(i);
  return texts;
}

bool Activate(TForm1& form) {
  form.activateWindow();
  return QTest::qWaitForWindowActive(&form);
}

QString FocusedControl() { return ControlName(QApplication::focusWidget()); }

const QStringList kDesignedTabOrder = {"IndexOnComboBox", "ScanForEdit",    "ScanBtn",
                                       "FindKeyBtn",      "FindNearestBtn", "GotoNearestBtn",
                                       "GotoKeyBtn",      "LocateBtn",      "LookupBtn",
                                       "ClearGridBtn",    "StringGrid1"};

QStringList GridHeaders(const TForm1& form) {
  return {form.StringGrid1->Cell(0, 0), form.StringGrid1->Cell(1, 0), form.StringGrid1->Cell(2, 0)};
}

// The position lives behind a shared pointer, so the const lambda can advance it and copies of the
// lambda go on from the same place. It wraps round: ticks 100 and 250 are handed out as 100, 250,
// 100. The list must not be empty, as its size is the divisor.
void UseTicks(std::vector<std::uint32_t> ticks) {
  auto next = std::make_shared<std::size_t>(0);
  SetTickSource([ticks = std::move(ticks), next] { return ticks.at((*next)++ % ticks.size()); });
}
