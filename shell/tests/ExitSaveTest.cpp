// A process that exits under its window, as Qt's X11 platform makes it exit when the display
// goes ("The X11 connection broke", then exit(1)): the exit hook the program block arms closes
// the table with nobody asked, saving posted edits beside it or in the state folder when they
// cannot be written back, once, and never after the window was closed the ordinary way.
//
// The test runs this same executable again as the program under test: with EXIT_SAVE_PROBE set
// it opens a window on the scratch table in EXIT_SAVE_ROOT, posts an edit, arranges what the
// scenario names and then calls exit(1) from inside the message loop.
#include <sys/resource.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cstdlib>
#include <memory>

#include "Application.h"
#include "ExitSave.h"
#include "RecordingDialogs.h"
#include "TestForm.h"
#include "TestTable.h"

namespace {

// Reachable to the end, as the program block's objects on its stack are.
TTestForm* probeForm = nullptr;
TSaveAtExit* probeHook = nullptr;

int RunProbe(const QByteArray& scenario) {
  InstallRecordingDialogs();  // nobody is there to answer a box
  const QString root = qEnvironmentVariable("EXIT_SAVE_ROOT");
  Application().SetExeName(root + "/bin/Tarnwick");
  // Never destroyed, as the program block's window is not when exit() is called under it.
  TTestForm* form = probeForm = new TTestForm;
  form->show();
  form->ClientDataSet1.First();
  form->ClientDataSet1.Edit();
  form->ClientDataSet1.FieldByName("LastName").SetAsString("Carter");
  form->ClientDataSet1.Post();
  // Then a record edited and not posted, which is dropped.
  form->ClientDataSet1.Next();
  form->ClientDataSet1.Edit();
  form->ClientDataSet1.FieldByName("LastName").SetAsString("Unposted");
  const QByteArray table = (root + "/bigcds/bigcds.cds").toUtf8();
  if (scenario == "read-only") ::chmod(table.constData(), 0444);
  if (scenario == "no folder") QDir(root + "/bigcds").removeRecursively();
  if (scenario == "too large") {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{512, 512};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::unlink(table.constData());
  }
  // Armed as the program block arms it, and as little destroyed by exit().
  probeHook = new TSaveAtExit([form] { form->CloseTableAtExit(); });
  QTimer::singleShot(0, [form, scenario] {
    if (scenario == "closed first") form->close();
    std::exit(1);
  });
  return QApplication::exec();
}

}  // namespace

class ExitSaveTest : public QObject {
  Q_OBJECT

 private slots:
  void anExitUnderTheWindowSavesThePostedEdits_data() {
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("said");     // on standard error; <t> the table, <b> its folder
    QTest::addColumn<QString>("savedAs");  // where record 1 says "Carter"
    QTest::newRow("written back") << "written back"
                                  << ""
                                  << "<b>/bigcds.cds";
    QTest::newRow("closed first") << "closed first"
                                  << ""
                                  << "<b>/bigcds.cds";
    QTest::newRow("read-only") << "read-only"
                               << "Tarnwick: Cannot write table file '<t>': the file is "
                                  "read-only; the table was saved beside it as "
                                  "'<b>/bigcds-edits-1.cds'"
                               << "<b>/bigcds-edits-1.cds";
    QTest::newRow("no folder") << "no folder"
                               << "Tarnwick: The table file '<t>' is no longer there; Cannot "
                                  "write table file '<b>/bigcds-edits-1.cds': the folder '<b>' "
                                  "does not exist; the table was saved as "
                                  "'<s>/tarnwick-ollivane/bigcds-edits-1.cds'"
                               << "<s>/tarnwick-ollivane/bigcds-edits-1.cds";
    QTest::newRow("too large") << "too large"
                               << "Tarnwick: The table file '<t>' is no longer there; Cannot "
                                  "write table file '<b>/bigcds-edits-1.cds': the file would be "
                                  "too large (File too large); Cannot write table file "
                                  "'<s>/tarnwick-ollivane/bigcds-edits-1.cds': the file would be "
                                  "too large (File too large); nothing could be saved"
                               << "";
  }
  void anExitUnderTheWindowSavesThePostedEdits() {
    QFETCH(QString, scenario);
    QFETCH(QString, said);
    QFETCH(QString, savedAs);
    TScratchTable table;
    table.Write(NumberedCustomers(300));
    const QString state = table.Root() + "/state";
    const QString folder = table.Root() + "/bin//../bigcds";
    const auto fill = [&](QString text) {
      return text.replace("<t>", folder + "/bigcds.cds")
          .replace("<b>", folder)
          .replace("<s>", state);
    };

    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("EXIT_SAVE_PROBE", scenario);
    environment.insert("EXIT_SAVE_ROOT", table.Root());
    environment.insert("XDG_STATE_HOME", state);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    probe.setProcessEnvironment(environment);
    probe.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(probe.waitForFinished(60'000));
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    QCOMPARE(probe.exitCode(), 1);
    QStringList lines;
    for (const QString& line : QString::fromUtf8(probe.readAllStandardError()).split('\n'))
      if (line.startsWith("Tarnwick")) lines << line;
    QCOMPARE(lines, said.isEmpty() ? QStringList() : QStringList{fill(said)});

    if (!savedAs.isEmpty()) {
      QCOMPARE(StoredText(fill(savedAs), 0, 1), QString("Carter"));
      QCOMPARE(StoredText(fill(savedAs), 1, 1), QString("Name2"));
    }
    // Only what is said is there: nothing is replaced, and no other copy made.
    const QStringList beside = QDir(table.Root() + "/bigcds").entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(beside.filter("edits").size(),
             savedAs.contains("edits") && !savedAs.startsWith("<s>"));
    if (scenario == "read-only") QCOMPARE(StoredText(table.DataPath(), 0, 1), QString("Name1"));
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (const QByteArray scenario = qgetenv("EXIT_SAVE_PROBE"); !scenario.isEmpty())
    return RunProbe(scenario);
  ExitSaveTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "ExitSaveTest.moc"
