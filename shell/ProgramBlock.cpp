/*
 * Parses the command line on a short-lived core application and prints any answer it calls for,
 * then separately builds the graphical application with one environment variable changed while the
 * constructor runs.
 */
#include "ProgramBlock.h"

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <cstdio>
#include <vector>

namespace {

void Print(std::FILE* stream, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stream);
}

}  // namespace

TCommandLine ReadCommandLine(int argc, char** argv) {
  // The core application may take its own options out of what it is given; the QApplication
  // reads the whole of argv again.
  std::vector<char*> given(argv, argv + argc);
  // Copying argc pointers leaves out the null that ends argv, so it is put back.
  given.push_back(nullptr);
  // Passed by reference and possibly lowered, so a copy keeps the caller's argc as it was.
  int count = argc;
  const QCoreApplication core(count, given.data());
  const TCommandLine line = ParseCommandLine(QCoreApplication::arguments());
  if (line.action == TCommandLine::Help)
    Print(stdout, line.usage);
  else if (line.action == TCommandLine::Version)
    Print(stdout, QCoreApplication::applicationName() + u' ' + ProgramVersion() + u'\n');
  else if (line.action == TCommandLine::Fail)
    Print(stderr, QCoreApplication::applicationName() + QStringLiteral(": ") + line.error + u'\n' +
                      line.usage);
  return line;
}

std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv) {
  static const char kBridgeOff[] = "NO_AT_BRIDGE";
  // An unset and an empty variable both read back as an empty array, so this flag decides between
  // restoring the value and removing the variable.
  const bool wasSet = qEnvironmentVariableIsSet(kBridgeOff);
  const QByteArray was = qgetenv(kBridgeOff);
  qputenv(kBridgeOff, "1");
  auto app = std::make_unique<QApplication>(argc, argv);
  if (wasSet)
    qputenv(kBridgeOff, was);
  else
    qunsetenv(kBridgeOff);
  return app;
}
