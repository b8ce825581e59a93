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
#include <QString>

#include "TestTable.h"

// Made with bin/ and bigcds/ and no table; WriteTable writes it.
class TProgramFolder {
 public:
  QString ExePath() const;    // <root>/bin/Tarnwick
  QString ExeFolder() const;  // <root>/bin/, with the trailing separator
  QString TablePath() const;  // <root>/bigcds/bigcds.cds
  void WriteTable() const;

 private:
  TScratchTable scratch_;
};
