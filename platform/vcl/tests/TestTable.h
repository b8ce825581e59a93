#pragma once
// Fixtures of the GUI tests: small tables written to a scratch folder laid out as the programs
// expect it, <root>/bin/ for the executable and <root>/bigcds/bigcds.cds for the table.
#include <QString>
#include <QTemporaryDir>
#include <string>

#include "TableRows.h"

// Runs what waits in the event loop, as it runs before the user sees the window again: the data
// controls then show the dataset's last events.
void RunPendingEvents();

// CustNo (integer, 1..rows), LastName (text, "Name<CustNo>"), Balance (float, CustNo * 1.5).
TTableRows NumberedCustomers(int rows);

// What a table file holds: its number of records, and the text of a text cell ("" when null), by
// the record's place in the file and the field's number.
int StoredRecords(const QString& path);
QString StoredText(const QString& path, int record, int field);

class TScratchTable {
 public:
  TScratchTable();  // makes <root>/bin and <root>/bigcds, writes no table
  QString Root() const { return dir_.path(); }
  QString ExeName(const QString& program) const { return Root() + "/bin/" + program; }
  QString DataPath() const { return Root() + "/bigcds/bigcds.cds"; }
  void Write(const TTableRows& table) const;
  bool Exists() const;

 private:
  QTemporaryDir dir_;
};
