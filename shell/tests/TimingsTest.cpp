// The record of timed operations, its CSV and summary, the words for how the engine searched,
// the Timings window, and the table named on the command line.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QTableView>
#include <QTest>

#include "Application.h"
#include "RecordingDialogs.h"
#include "SearchHow.h"
#include "TestForm.h"
#include "TestTable.h"
#include "TimingsChart.h"
#include "TimingsSummary.h"
#include "TimingsWindow.h"

Q_DECLARE_METATYPE(TSearchCounters)

namespace {

// RFC 4180 fields: quoted fields may hold commas, doubled quotes and line breaks.
QList<QStringList> ParseCsv(const QString& text) {
  QList<QStringList> lines;
  QStringList fields;
  QString field;
  bool quoted = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
        field += u'"';
        ++i;
      } else if (c == u'"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == u'"') {
      quoted = true;
    } else if (c == u',') {
      fields << std::exchange(field, {});
    } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      fields << std::exchange(field, {});
      lines << std::exchange(fields, {});
      ++i;
    } else {
      field += c;
    }
  }
  return lines;
}

TTimedOperation Timed(const QString& operation, std::optional<std::uint64_t> nanoseconds,
                      QString input = {}, QString outcome = {}) {
  TTimedOperation op;
  op.clock = QTime(9, 30, 5, 42);
  op.operation = operation;
  op.input = std::move(input);
  op.outcome = std::move(outcome);
  op.nanoseconds = nanoseconds;
  if (nanoseconds) op.milliseconds = static_cast<std::uint32_t>(*nanoseconds / 1000000);
  op.failed = !nanoseconds;
  op.how = QStringLiteral("how");
  return op;
}

TSearchCounters Counters(TSearchKind kind) {
  TSearchCounters counters;
  counters.kind = kind;
  return counters;
}

}  // namespace

class TimingsTest : public QObject {
  Q_OBJECT

  TRecordingDialogs* dialogs_ = nullptr;
  std::unique_ptr<TScratchTable> table_;

 private slots:
  void init() {
    dialogs_ = InstallRecordingDialogs();
    table_ = std::make_unique<TScratchTable>();
    Application().SetExeName(table_->ExeName("Tarnwick"));
  }
  void csvParsedBackEqualsTheList() {
    TTimingsLog log;
    log.Append(Timed("Find Key", 1234567, "\"Smith\" in LastName, with a comma", "found"));
    log.Append(Timed("Locate", {}, "City;FirstName", "Error: two\nlines"));
    log.Append(Timed("Start Scan", 40'000'000'000, {}, {}));
    const QList<QStringList> lines = ParseCsv(log.ToCsv());
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], QStringList({"Time", "Operation", "Input", "Outcome", "ms", "µs", "How"}));
    for (int row = 0; row < log.rowCount(); ++row)
      for (int column = 0; column < TTimingsLog::kColumnCount; ++column)
        QCOMPARE(lines[row + 1][column],
                 log.CellText(row, static_cast<TTimingsLog::Column>(column)));
    QCOMPARE(lines[1],
             QStringList({"09:30:05.042", "Find Key", "\"Smith\" in LastName, with a comma",
                          "found", "1", "1234.6", "how"}));
    QCOMPARE(lines[2][4], QString());  // a failed operation has no durations
    QCOMPARE(lines[2][5], QString());
    QCOMPARE(lines[3][4], QString("40000"));
    // The list shows the same texts as the CSV.
    QCOMPARE(log.data(log.index(0, TTimingsLog::colUs)).toString(), QString("1234.6"));
    QCOMPARE(log.headerData(TTimingsLog::colUs, Qt::Horizontal).toString(), QString("µs"));
  }

  void microsecondsToOneDecimal_data() {
    QTest::addColumn<quint64>("nanoseconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << quint64(0) << "0.0";
    QTest::newRow("below half a tenth") << quint64(49) << "0.0";
    QTest::newRow("half a tenth rounds up") << quint64(50) << "0.1";
    QTest::newRow("carry into the microseconds") << quint64(999'950) << "1000.0";
    QTest::newRow("a scan") << quint64(22'613'456) << "22613.5";
  }
  void microsecondsToOneDecimal() {
    QFETCH(quint64, nanoseconds);
    QFETCH(QString, text);
    QCOMPARE(MicrosecondsText(nanoseconds), text);
  }

  void summaryPerOperationInOrderOfFirstAppearance() {
    const std::vector<TTimedOperation> operations = {
        Timed("Find Key", 3000), Timed("Start Scan", 9000), Timed("Find Key", 1000),
        Timed("Locate", {}),     Timed("Start Scan", {}),   Timed("Find Key", 2000),
        Timed("Find Key", 9001),
    };
    const std::vector<TOperationSummary> summary = Summarise(operations);
    QCOMPARE(summary.size(), std::size_t(2));  // Locate never finished
    QCOMPARE(summary[0].operation, QString("Find Key"));
    QCOMPARE(summary[0].count, 4);
    QCOMPARE(summary[0].minimum, std::uint64_t(1000));
    QCOMPARE(summary[0].median, std::uint64_t(2500));  // even count: the middle two's mean
    QCOMPARE(summary[0].maximum, std::uint64_t(9001));
    QCOMPARE(summary[1].operation, QString("Start Scan"));
    QCOMPARE(summary[1].count, 1);  // the failed run is left out
    QCOMPARE(summary[1].median, std::uint64_t(9000));

    TTimingsLog log;
    TTimingsSummary model(log);
    log.Append(Timed("Find Key", 3000));
    log.Append(Timed("Find Key", 1000));
    log.Append(Timed("Find Key", 2000));
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.data(model.index(0, TTimingsSummary::colMedian)).toString(), QString("2.0"));
    log.Clear();
    QCOMPARE(model.rowCount(), 0);
  }

  void howTheEngineSearched_data() {
    QTest::addColumn<TSearchCounters>("counters");
    QTest::addColumn<QString>("how");
    TSearchCounters key = Counters(TSearchKind::skKeySearch);
    key.keyFields = 2;
    key.binarySearches = 1;
    key.searched = 1'000'000;
    key.steps = 20;
    QTest::newRow("key search on the leading fields")
        << key << "binary search in the index on State;City, 20 steps over 1,000,000 records";
    TSearchCounters scan = Counters(TSearchKind::skRecordScan);
    scan.keyFields = 1;
    scan.scanned = 1;
    QTest::newRow("scan") << scan << "scan of 1 record comparing 1 field";
    TSearchCounters range = Counters(TSearchKind::skView);
    range.ranged = true;
    range.binarySearches = 2;
    range.steps = 20;
    range.slice = 136'043;
    range.kept = 136'043;
    QTest::newRow("range") << range << "range: two binary searches, 20 steps each, 136,043 records";
    TSearchCounters both = range;
    both.binarySearches = 1;
    both.filtered = true;
    both.scanned = 136'043;
    both.blocks = 133;
    both.kept = 5'012;
    QTest::newRow("range and filter")
        << both
        << "range: one binary search, 20 steps, 136,043 records; filter over 136,043 records in "
           "133 blocks, 5,012 kept";
    TSearchCounters whole = Counters(TSearchKind::skView);
    whole.slice = 1'000'000;
    QTest::newRow("no range or filter")
        << whole << "no range or filter: all 1,000,000 records, nothing searched";
    TSearchCounters find = Counters(TSearchKind::skFindScan);
    find.scanned = 16;
    find.blocks = 1;
    QTest::newRow("find without a match")
        << find << "filter over 16 records in 1 block from the cursor, no match";
    TSearchCounters list = Counters(TSearchKind::skFindInList);
    list.kept = 1;
    QTest::newRow("find in the list") << list << "one step in the filtered view's list of 1 match";
    QTest::newRow("stored") << Counters(TSearchKind::skStored)
                            << "stored for when filtering is switched on; nothing filtered";
    QTest::newRow("nothing") << Counters(TSearchKind::skNone) << "nothing searched";
  }
  void howTheEngineSearched() {
    QFETCH(TSearchCounters, counters);
    QFETCH(QString, how);
    QCOMPARE(HowText(counters, "State;City;LastName"), how);
  }

  void namedTableOpensAndTakesTheEditsBack() {
    table_->Write(NumberedCustomers(3));  // the sample, which must stay as it is
    const QString named = table_->Root() + "/mine.cds";
    WriteTableFile(named.toStdString(), NumberedCustomers(5));
    const QByteArray sample = [&] {
      QFile file(table_->DataPath());
      return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const QString started = QDir::currentPath();
    QDir::setCurrent(table_->Root());
    {
      // Relative to the folder the program starts in, which it may leave later.
      TTestForm form(SearchFrame(), "mine.cds");
      QDir::setCurrent(started);
      QCOMPARE(QString::fromStdString(form.ClientDataSet1.FileName()), named);
      QCOMPARE(form.ClientDataSet1.RecordCount(), 5);
      form.ClientDataSet1.Edit();
      form.ClientDataSet1.FieldByName("LastName").SetAsString("Carter");
      form.ClientDataSet1.Post();
      form.Exit1->trigger();
    }
    QCOMPARE(StoredText(named, 0, 1), QString("Carter"));
    QFile file(table_->DataPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), sample);
    QVERIFY(dialogs_->shown.empty());
  }

  void namedTableMissingShowsItsPath() {
    table_->Write(NumberedCustomers(3));
    const QString named = table_->Root() + "/absent.cds";
    TTestForm form(SearchFrame(), named);
    QCOMPARE(dialogs_->Messages(),
             QStringList(named + " not found. This project requires this file, named on its "
                                 "command line. Cannot continue."));
    QVERIFY(!form.ClientDataSet1.Active());
    QCOMPARE(form.continuations, 0);
    QVERIFY(!QFileInfo::exists(named));
  }

  void timingsWindowOpensBesideWithoutHoldingTheMainWindow() {
    table_->Write(NumberedCustomers(3));
    TTestForm form;
    form.show();
    QVERIFY(!form.TimingsWindow());
    form.Timings1->trigger();
    TTimingsWindow* window = form.TimingsWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(window->isWindow());
    QVERIFY(!window->isModal());
    QCOMPARE(window->parentWidget(), &form);
    QCOMPARE(window->windowTitle(), QString("Timings"));
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(form.isEnabled());
    form.Timings1->trigger();  // shows the same window again
    QCOMPARE(form.findChildren<TTimingsWindow*>().size(), 1);
    // Its buttons are its own: closing and opening the table switches the main window's alone.
    form.Close1->trigger();
    QVERIFY(!form.ScanBtn->isEnabled());
    QVERIFY(window->CopyCsvBtn->isEnabled() && window->CloseBtn->isEnabled());
    form.Open1->trigger();
    QVERIFY(form.ScanBtn->isEnabled());
    QVERIFY(window->ClearBtn->isEnabled());
  }

  void copySaveAndClear() {
    table_->Write(NumberedCustomers(3));
    TTestForm form;
    form.Timings.Append(Timed("Find Key", 500, "\"Smith\"", "Smith found at record 3"));
    form.Timings.Append(Timed("Start Scan", 22'613'456, "\"Smith\"", "Smith found at record 3"));
    form.Timings1->trigger();
    TTimingsWindow& window = *form.TimingsWindow();
    const QString csv = form.Timings.ToCsv();

    window.CopyCsvBtn->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), csv);

    const QString path = table_->Root() + "/timings.csv";
    dialogs_->QueueFileName(true, path);
    window.SaveCsvBtn->click();
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(saved.readAll()), csv);
    saved.close();

    dialogs_->QueueFileName(false, table_->Root() + "/cancelled.csv");
    window.SaveCsvBtn->click();
    QVERIFY(!QFileInfo::exists(table_->Root() + "/cancelled.csv"));

    const QString nowhere = table_->Root() + "/no/such/folder/timings.csv";
    dialogs_->QueueFileName(true, nowhere);
    window.SaveCsvBtn->click();
    QCOMPARE(dialogs_->Errors().size(), 1);
    QVERIFY(dialogs_->Errors()[0].startsWith("Cannot save the timings to " + nowhere + ": "));

    window.ClearBtn->click();
    QCOMPARE(form.Timings.rowCount(), 0);
    QCOMPARE(window.SummaryGrid->model()->rowCount(), 0);
    QVERIFY(window.Chart->accessibleDescription().contains("no timed operations"));
    QVERIFY(dialogs_->Messages().isEmpty());
  }

  // Save as CSV replaces nothing but a regular file: a device (or a link to one) and a pipe that
  // a program reads are written into, a pipe nobody reads is refused rather than waited on, and
  // a read-only or hard-linked file is refused with its reason, all of them left as they were.
  void saveAsCsvReplacesNothingButAFile() {
    table_->Write(NumberedCustomers(3));
    TTestForm form;
    form.Timings.Append(Timed("Find Key", 500, "\"Smith\"", "Smith found at record 3"));
    form.Timings1->trigger();
    TTimingsWindow& window = *form.TimingsWindow();
    const QByteArray csv = form.Timings.ToCsv().toUtf8();
    const QString root = table_->Root();
    const auto save = [&](const QString& path) {
      dialogs_->Clear();
      dialogs_->QueueFileName(true, path);
      window.SaveCsvBtn->click();
      return dialogs_->Errors().value(0);
    };
    const auto type = [](const QString& path) {
      struct stat info {};
      ::lstat(path.toUtf8().constData(), &info);
      return info.st_mode & S_IFMT;
    };

    QVERIFY(QFile::link("/dev/null", root + "/null.csv"));
    QCOMPARE(save(root + "/null.csv"), QString());
    QCOMPARE(type(root + "/null.csv"), mode_t{S_IFLNK});
    QCOMPARE(type("/dev/null"), mode_t{S_IFCHR});
    const QString device = root + "/device.csv";  // a device node made for the test
    if (::mknod(device.toUtf8().constData(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
      QCOMPARE(save(device), QString());
      QCOMPARE(type(device), mode_t{S_IFCHR});
    }

    const QString fifo = root + "/pipe.csv";
    QCOMPARE(::mkfifo(fifo.toUtf8().constData(), 0644), 0);
    QCOMPARE(save(fifo),
             "Cannot save the timings to " + fifo + ": it is a pipe that no program reads from.");
    const int reader = ::open(fifo.toUtf8().constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    QCOMPARE(save(fifo), QString());
    QByteArray read(csv.size() + 1, '\0');
    QCOMPARE(::read(reader, read.data(), read.size()), ssize_t(csv.size()));
    ::close(reader);
    QCOMPARE(type(fifo), mode_t{S_IFIFO});

    const QString readOnly = root + "/read-only.csv", linked = root + "/linked.csv";
    for (const QString& path : {readOnly, linked}) {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("old");
    }
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    QCOMPARE(::link(linked.toUtf8().constData(), (root + "/other-name.csv").toUtf8().constData()),
             0);
    QCOMPARE(save(readOnly), "Cannot save the timings to " + readOnly + ": the file is read-only.");
    QCOMPARE(save(linked), "Cannot save the timings to " + linked +
                               ": the file has other hard links (2 names in all), which would go "
                               "on holding the old file.");
    for (const QString& path : {readOnly, linked}) {
      QFile file(path);
      QVERIFY(file.open(QIODevice::ReadOnly));
      QCOMPARE(file.readAll(), QByteArray("old"));
    }
  }

  void chartDescribesEveryBarOnItsScale() {
    TTimingsLog log;
    TTimingsChart chart(log);
    log.Append(Timed("Find Key", 520));
    log.Append(Timed("Start Scan", 22'613'456));
    log.Append(Timed("Locate", {}));
    QCOMPARE(chart.accessibleName(), QString("Durations chart"));
    QCOMPARE(chart.accessibleDescription(),
             QString("Bar chart of each timed operation's duration, on a logarithmic scale from "
                     "0.1 µs to 100 ms. 1  Find Key: 0.5 µs. 2  Start Scan: 22.61 ms. "
                     "3  Locate: failed."));
    QVERIFY(chart.minimumHeight() > 3 * chart.fontMetrics().height());
    chart.resize(500, chart.minimumHeight());
    QVERIFY(!chart.grab().isNull());  // paints every kind of row
  }

  void everyControlIsNamedReachableAndReadable() {
    table_->Write(NumberedCustomers(3));
    TTestForm form;
    form.Timings1->trigger();
    TTimingsWindow& window = *form.TimingsWindow();
    for (QPushButton* button :
         {window.CopyCsvBtn, window.SaveCsvBtn, window.ClearBtn, window.CloseBtn}) {
      QVERIFY2(!button->objectName().isEmpty(), qPrintable(button->text()));
      QVERIFY2(button->text().contains('&') || !button->shortcut().isEmpty(),
               qPrintable(button->text()));
    }
    QCOMPARE(window.CloseBtn->shortcut(), QKeySequence(Qt::Key_Escape));
    for (QLabel* label : {window.OperationsLabel, window.ChartLabel, window.SummaryLabel})
      QVERIFY2(label->buddy() && label->text().contains('&'), qPrintable(label->text()));
    QCOMPARE(window.OperationsGrid->accessibleName(), QString("Timed operations"));
    QCOMPARE(window.SummaryGrid->accessibleName(), QString("Summary per operation"));
    QList<QWidget*> chain;
    for (QWidget* widget = window.OperationsGrid; widget && !chain.contains(widget);
         widget = widget->nextInFocusChain())
      if (widget->focusPolicy() & Qt::TabFocus && widget->isVisibleTo(&window)) chain << widget;
    const QList<QWidget*> designed = {window.OperationsGrid, window.Chart,      window.SummaryGrid,
                                      window.CopyCsvBtn,     window.SaveCsvBtn, window.ClearBtn,
                                      window.CloseBtn};
    QCOMPARE(chain.mid(0, designed.size()), designed);
    window.CloseBtn->click();
    QVERIFY(!window.isVisible());
  }
};

QTEST_MAIN(TimingsTest)
#include "TimingsTest.moc"
