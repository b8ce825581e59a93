// The programs' command line as QCommandLineParser reads it: what it runs, what it refuses and
// the usage. The program block's answers (standard output or error, the exit status, no display
// needed for help) are checked on the real programs by command_line_test.sh.
#include <QCoreApplication>
#include <QTest>

#include "CommandLine.h"

// Lets QTest keep an Action in a data column and QFETCH take it out again; it must stand before
// the first such use.
Q_DECLARE_METATYPE(TCommandLine::Action)

class CommandLineTest : public QObject {
  Q_OBJECT

 private slots:
  // QTest finds this by its _data suffix and runs commandLine once for each row. The column names
  // must match the QFETCH names there.
  void commandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<TCommandLine::Action>("action");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("error");
    // Puts the program's name in front, because the parser takes the first argument as that; the
    // cases list only what the user types. The values must be streamed in the order of the
    // columns.
    const auto row = [](const char* name, QStringList arguments, TCommandLine::Action action,
                        const QString& table, const QString& error) {
      arguments.prepend("Tarnwick");
      QTest::newRow(name) << arguments << action << table << error;
    };
    row("none: the sample table", {}, TCommandLine::Run, "", "");
    row("a table", {"my.cds"}, TCommandLine::Run, "my.cds", "");
    row("help", {"--help"}, TCommandLine::Help, "", "");
    row("help, short", {"-h"}, TCommandLine::Help, "", "");
    // Two mistakes at once, an unknown option and two tables, and neither is reported.
    row("help wins over a mistake", {"--fast", "a.cds", "b.cds", "-h"}, TCommandLine::Help, "", "");
    row("version", {"--version"}, TCommandLine::Version, "", "");
    row("version, short", {"-v"}, TCommandLine::Version, "", "");
    row("version wins over a mistake", {"--fast", "-v"}, TCommandLine::Version, "", "");
    row("help wins over the version", {"-v", "--help"}, TCommandLine::Help, "", "");
    // offscreen is taken as the value of -platform, while -reverse takes none, so my.cds is the
    // only table left.
    row("Qt's options are left to the application",
        {"-platform", "offscreen", "-reverse", "my.cds"}, TCommandLine::Run, "my.cds", "");
    row("Qt's option with its value after '='", {"--style=fusion", "my.cds"}, TCommandLine::Run,
        "my.cds", "");
    // After "--" everything counts as a table name, even with a leading dash.
    row("a table named like an option", {"--", "-h"}, TCommandLine::Run, "-h", "");
    row("unknown option", {"--fast", "my.cds"}, TCommandLine::Fail, "", "Unknown option 'fast'.");
    // Read as one long option, not as the letters f, a, s and t.
    row("one dash, one word", {"-fast"}, TCommandLine::Fail, "", "Unknown option 'fast'.");
    row("Qt's option without its value", {"my.cds", "-platform"}, TCommandLine::Fail, "",
        "Missing value after '-platform'.");
    row("two tables", {"a.cds", "b.cds"}, TCommandLine::Fail, "", "One table file at most, not 2.");
    row("two tables, one after '--'", {"a.cds", "--", "-b.cds"}, TCommandLine::Fail, "",
        "One table file at most, not 2.");
    // An empty argument is an error, unlike no argument at all in the first row.
    row("an empty name", {""}, TCommandLine::Fail, "", "The table file's name is empty.");
  }
  void commandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(TCommandLine::Action, action);
    QFETCH(QString, table);
    QFETCH(QString, error);
    const TCommandLine line = ParseCommandLine(arguments);
    QCOMPARE(line.action, action);
    QCOMPARE(line.tablePath, table);
    QCOMPARE(line.error, error);
  }

  void usageInQtsLayout() {
    const QString usage = ParseCommandLine({"Tarnwick", "--help"}).usage;
    // The program as it was started, as QCommandLineParser names it.
    QVERIFY2(usage.startsWith("Usage: " + QCoreApplication::arguments().constFirst() +
                              " [options] [TABLE]\n"),
             qPrintable(usage));
    QVERIFY(usage.contains("<program folder>/../bigcds/bigcds.cds"));
    // The line break and two spaces before each entry require it to start a line of its own in the
    // list.
    QVERIFY(usage.contains("\n  -h, --help "));
    QVERIFY(usage.contains("\n  -v, --version "));
    QVERIFY(usage.contains("\n  TABLE "));
    QVERIFY(!usage.contains("platform"));  // Qt's options are let through, not offered
    QVERIFY(usage.endsWith('\n'));
  }
};

// Makes a QCoreApplication, which QCoreApplication::arguments() above needs, without requiring a
// display.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
