#pragma once
// The programs' command line: `Tarnwick [TABLE]`, `Ollivane [TABLE]`. With TABLE the program
// opens that table file in place of <program folder>/../bigcds/bigcds.cds; without it nothing
// changes. -h or --help prints the usage. "--" ends the options, so that a file whose name starts
// with "-" can be named.
#include <QString>
#include <QStringList>

struct TCommandLine {
  enum Action { Run, Help, Fail } action = Run;
  QString tablePath;  // Run: the table named, as given; empty for the sample table
  QString error;      // Fail: what is wrong, in one line
};

// The arguments after the program's name. Help wins wherever -h or --help stands before "--",
// so that it can be asked for before Qt has taken its own options out.
TCommandLine ParseCommandLine(const QStringList& arguments);
// The usage text, ending in a line break; `program` is the name it was started by.
QString UsageText(const QString& program);
