#pragma once
// The programs' command line, `Tarnwick [TABLE]` and `Ollivane [TABLE]`, read by
// QCommandLineParser. With TABLE the program opens that table file (or imports that CSV file,
// FormFrame.h) in place of <program folder>/../bigcds/bigcds.cds; without it nothing changes. -h or
// --help asks for the usage, -v or --version for the version. "--" ends the options, so that a file
// whose name starts with "-" can be named. Qt's own options (-platform, -style and the rest of
// those the application object takes) are let through for the QApplication, which reads them from
// argv itself.
#include <QString>
#include <QStringList>

struct TCommandLine {
  enum Action { Run, Help, Version, Fail } action = Run;
  QString tablePath;  // Run: the table named, as given; empty for the sample table
  QString error;      // Fail: what is wrong, in one sentence
  QString usage;      // the help text, in Qt's layout, ending in a line break
};

// The programs' version, the build's project version, for --version and the application object.
QString ProgramVersion();

// `arguments` as QCoreApplication::arguments() gives them, the program's name first. Help, then
// the version, win over any mistake elsewhere on the line. Needs an application object: the usage
// names the program as it was started, from QCoreApplication::arguments().
TCommandLine ParseCommandLine(const QStringList& arguments);
