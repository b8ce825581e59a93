#pragma once
// What every Ollivane window test shares: a program folder in a temporary place laid out as the
// program expects (<root>/bin/Ollivane, the table at <root>/bigcds/bigcds.cds), the recording
// dialogs, a counting tick source, and a window opened on that folder.
//
// The table has ten records, in this physical order (CustNo is unique, so it names a record):
//   CustNo LastName FirstName City    State JoinDate    Credit Limit
//    7     Smith    Anna      Austin  TX    2003-07-15  1000
//    3     Jones    Bob       Dallas  TX    2001-02-10  2500
//    9     Brown    Carl      Austin  TX    (null)      500
//    1     Smith    Dora      Boston  MA    2000-01-05  1500
//    5     Adams    Eve       Denver  CO    2004-03-01  3000
//    2     smith    Finn      Denver  CO    2002-11-20  (null)
//    8     Clark    Gus       Austin  TX    2005-05-05  2000
//    4     Jones    Hana      Boston  MA    2006-06-06  1000
//    6     (null)   Ivan      Salem   OR    2001-09-09  700
//   10     Baker    Jill      Austin  TX    2003-07-15  1000
#include <QString>
#include <QStringList>
#include <memory>

#include "RecordingDialogs.h"
#include "TestTable.h"
#include "main.h"

// Made with bin/ and bigcds/ and no table; WriteTable writes it.
class TProgramFolder {
 public:
  QString ExePath() const;    // <root>/bin/Ollivane
  QString ExeFolder() const;  // <root>/bin/, with the trailing separator
  QString TablePath() const;
  void WriteTable() const;
  void WriteTable(const TTableRows& table) const;  // a table of a test's own

 private:
  TScratchTable scratch_;
};

// A window started on a folder of its own, with the recorder emptied and the ticks counting
// 1000, 1001, ... so that every completed measurement reads a duration of 1.
struct TStartedForm {
  explicit TStartedForm(bool withTable = true);
  explicit TStartedForm(const TTableRows& table);
  TForm1* operator->() const { return form.get(); }
  TForm1& operator*() const { return *form; }
  TClientDataSet& Data() const { return form->ClientDataSet1; }

  TProgramFolder folder;
  std::unique_ptr<TForm1> form;  // goes before the folder it reads

 private:
  void Start();
};

// The values of one field down the current view, read without moving the cursor.
QStringList ViewColumn(TClientDataSet& dataSet, const char* field);
QString CurrentCustNo(TClientDataSet& dataSet);

// Answers the index dialog with `names` and clicks Select Index.
void ChooseIndex(TForm1& form, const QString& names);
// Fills the range grid from row 1 down: column 1 from `starts`, column 2 from `ends`.
void FillRange(TForm1& form, const QStringList& starts, const QStringList& ends);
// Column 0 of the range grid, rows 1 to the last.
QStringList GridNames(const TForm1& form);
// The stopwatch's three panels.
QStringList TimingPanels(const TForm1& form);
// Shows the window and waits until it is active and takes keys; false if it never does.
bool ShowActive(TForm1& form);
