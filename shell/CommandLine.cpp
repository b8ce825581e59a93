#include "CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace {

// The options QGuiApplication and QApplication take out of argv for themselves (-title, -icon,
// -geometry and -display on X11); `valueName` is empty for those that take no value. Declared,
// hidden from the usage, so that the parser neither refuses them nor reads their values as the
// table.
struct TQtOption {
  const char* name;
  const char* valueName;
};
constexpr TQtOption kQtOptions[] = {
    {"platform", "name"},
    {"platformpluginpath", "path"},
    {"platformtheme", "name"},
    {"plugin", "plugin"},
    {"qwindowgeometry", "geometry"},
    {"geometry", "geometry"},
    {"qwindowtitle", "title"},
    {"title", "title"},
    {"qwindowicon", "icon"},
    {"icon", "icon"},
    {"session", "session"},
    {"display", "display"},
    {"style", "style"},
    {"stylesheet", "file"},
    {"reverse", ""},
    {"widgetcount", ""},
};

}  // namespace

QString ProgramVersion() { return QStringLiteral(PROGRAM_VERSION); }

TCommandLine ParseCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  // Qt's options are single-dash words (-platform), not bundles of one-letter options.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.setApplicationDescription(QStringLiteral(
      "Opens the table file TABLE, or without it the sample table at\n"
      "<program folder>/../bigcds/bigcds.cds. Edits posted in the window are written back\n"
      "to the table that was opened. A CSV file (TABLE ending in .csv) is offered for import\n"
      "into a table file beside it, as cdstool import makes one, which is then opened. A table\n"
      "or CSV file dropped on the window opens there in the same way."));
  // Not addHelpOption(): the --help-all it adds lists Qt's options only where a QGuiApplication
  // exists, and making one needs a display.
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Displays help on commandline options."));
  parser.addOption(help);
  QCoreApplication::setApplicationVersion(ProgramVersion());
  const QCommandLineOption version = parser.addVersionOption();
  for (const TQtOption& qt : kQtOptions) {
    QCommandLineOption option(QString::fromLatin1(qt.name), QString(),
                              QString::fromLatin1(qt.valueName));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
  parser.addPositionalArgument(
      QStringLiteral("TABLE"),
      QStringLiteral("The table file to open. After \"--\" it may start with \"-\"."),
      QStringLiteral("[TABLE]"));

  const bool parsed = parser.parse(arguments);
  TCommandLine line;
  line.usage = parser.helpText();
  if (parser.isSet(help)) {
    line.action = TCommandLine::Help;
    return line;
  }
  if (parser.isSet(version)) {
    line.action = TCommandLine::Version;
    return line;
  }
  const QStringList tables = parser.positionalArguments();
  if (!parsed)
    line.error = parser.errorText();
  else if (tables.size() > 1)
    line.error = QStringLiteral("One table file at most, not %1.").arg(tables.size());
  else if (tables.size() == 1 && tables.front().isEmpty())
    line.error = QStringLiteral("The table file's name is empty.");
  if (!line.error.isEmpty()) {
    line.action = TCommandLine::Fail;
    return line;
  }
  if (!tables.isEmpty()) line.tablePath = tables.front();
  return line;
}
