#pragma once
// A program folder in a temporary place, laid out as Tarnwick expects: <root>/bin/Tarnwick and
// the table at <root>/bigcds/bigcds.cds.
//
// The table has five records, in this physical order:
//   LastName  CustNo  State  City    Balance
//   Smith     30      MA     Boston  10.5
//   Jones     10      TX     (null)  20
//   Smith     5       TX     Austin  30.25
//   Adams     20      CO     Denver  5
//   Brown     40      TX     Austin  0
// so each field orders them differently, LastName repeats, and one City is blank.
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "TestTable.h"
#include "main.h"

class QPushButton;
class TRecordingDialogs;

// Made with bin/ and bigcds/ and no table; WriteTable writes it.
class TProgramFolder {
 public:
  QString ExePath() const;    // <root>/bin/Tarnwick
  QString ExeFolder() const;  // <root>/bin/, with the trailing separator
  QString TablePath() const;  // <root>/bigcds/bigcds.cds
  void WriteTable() const;
  void WriteTable(const TTableRows& table) const;  // a table of a test's own

 private:
  TScratchTable scratch_;
};

// A shown Tarnwick window started from a fresh program folder.
struct TarnwickWindow {
  explicit TarnwickWindow(bool withTable = true);
  explicit TarnwickWindow(const TTableRows& table);

  TProgramFolder folder;
  TRecordingDialogs* dialogs = nullptr;  // owned by the application object
  std::unique_ptr<TForm1> form;
};

QList<QPushButton*> PushButtons(const TForm1& form);
bool AllEnabled(const TForm1& form, bool enabled);
// The user's choice in the combo box; picking an entry raises activated, as a click does.
void PickIndex(TForm1& form, const QString& fieldName);
QPushButton* ButtonNamed(TForm1& form, const QString& name);
// Each entry is one grid row below the header: "field|value|result field".
void FillGrid(TForm1& form, const QStringList& rows);
QStringList Panels(const TForm1& form);
// The window shown, active and ready for keys.
bool Activate(TForm1& form);
QString FocusedControl();
QStringList GridHeaders(const TForm1& form);
// Ticks handed out one after the other, one per StartTiming or EndTiming.
void UseTicks(std::vector<std::uint32_t> ticks);

extern const QStringList kDesignedTabOrder;
