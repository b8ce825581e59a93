/*
 * Handles the console side of start-up: prints help from the raw argv, or turns the parsed
 * arguments into a data file for the main window or an error with the usage.
 */
#include "ProgramBlock.h"

#include <QFileInfo>
#include <cstdio>

#include "CommandLine.h"
#include "FormFrame.h"

namespace {

QString ProgramName(const char* argv0) {
  return argv0 ? QFileInfo(QString::fromLocal8Bit(argv0)).fileName() : QString();
}

void Print(std::FILE* stream, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stream);
}

}  // namespace

bool AnswerHelp(int argc, char** argv) {
  QStringList arguments;
  // Read from argv because QCoreApplication::arguments() needs an application object, which
  // RunProgram makes later; argument 0, the program, is skipped.
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  if (ParseCommandLine(arguments).action != TCommandLine::Help) return false;
  Print(stdout, UsageText(ProgramName(argc > 0 ? argv[0] : nullptr)));
  return true;
}

bool TakeCommandLine(const QStringList& arguments) {
  const TCommandLine line = ParseCommandLine(arguments);
  const QString program = QFileInfo(Application().ExeName()).fileName();
  if (line.action != TCommandLine::Run) {
    Print(stderr, program + QStringLiteral(": ") + line.error + u'\n' + UsageText(program));
    return false;
  }
  TFormFrame::UseDataFile(line.tablePath);
  return true;
}
