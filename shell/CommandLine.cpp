/*
 * Turns the arguments into one action: run, help, or fail with a one-line message. A loop sorts
 * them into options and table names, then the checks after it reject more than one name or an
 * empty one, so tablePath is set only when there is no error.
 */
#include "CommandLine.h"

TCommandLine ParseCommandLine(const QStringList& arguments) {
  TCommandLine line;
  QStringList tables;
  bool options = true;
  for (const QString& argument : arguments) {
    if (options && argument == u"--") {
      options = false;
    } else if (options && (argument == u"-h" || argument == u"--help")) {
      // Returns a fresh result, so "-x -h" gives Help although -x had already set an error.
      return {TCommandLine::Help, {}, {}};
    } else if (options && argument.startsWith(u'-') && argument.size() > 1) {
      // Only the first unknown option is reported. A lone "-" counts as a table name.
      if (line.error.isEmpty()) line.error = QStringLiteral("unknown option '%1'").arg(argument);
    } else {
      tables << argument;
    }
  }
  if (line.error.isEmpty() && tables.size() > 1)
    line.error = QStringLiteral("one table file at most, not %1").arg(tables.size());
  if (line.error.isEmpty() && tables.size() == 1 && tables.front().isEmpty())
    line.error = QStringLiteral("the table file's name is empty");
  if (!line.error.isEmpty()) {
    line.action = TCommandLine::Fail;
    return line;
  }
  if (!tables.isEmpty()) line.tablePath = tables.front();
  return line;
}

QString UsageText(const QString& program) {
  return QStringLiteral(
             "Usage: %1 [TABLE]\n"
             "Opens the table file TABLE, or without it the sample table at\n"
             "<program folder>/../bigcds/bigcds.cds. Edits posted in the window are written back\n"
             "to the table that was opened. cdstool import makes a table file from a CSV file.\n"
             "\n"
             "  -h, --help  show this help and exit\n"
             "  --          end of options: the next argument is the table, even if it starts "
             "with '-'\n")
      .arg(program);
}
