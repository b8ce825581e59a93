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
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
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

// Lets these structs be columns of a QTest data table and be read back with QFETCH.
Q_DECLARE_METATYPE(TSearchCounters)
Q_DECLARE_METATYPE(TIndexBuildNote)

namespace {

// RFC 4180 fields: quoted fields may hold commas, doubled quotes and line breaks.
QList<QStringList> ParseCsv(const QString& text) {
  // A line is added only when its CR LF is met, so text after the last CR LF is dropped. The
  // list's CSV must therefore end every row with CR LF, or its last row goes missing here.
  QList<QStringList> lines;
  QStringList fields;
  QString field;
  bool quoted = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      // Inside quotes a doubled quote stands for one, so """Smith"" in LastName" reads as "Smith"
      // in LastName with its own quotes. This has to be tested before the closing quote, which
      // would otherwise end the field at the first of the pair.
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
      // std::exchange hands the finished field over and leaves an empty one for the next, so two
      // commas in a row give an empty field.
      fields << std::exchange(field, {});
    } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      // The last field of a line has no comma after it and is added here.
      fields << std::exchange(field, {});
      lines << std::exchange(fields, {});
      // Steps over the line feed, which would otherwise begin the next line's first field.
      ++i;
    } else {
      // A lone CR or LF outside quotes is kept as text. Rows ended by anything but CR LF would run
      // together and show up as a wrong count of lines.
      field += c;
    }
  }
  return lines;
}

// An operation as the log receives it. Leaving out the nanoseconds makes it a failed one, without
// durations. The clock is fixed at 09:30:05.042, so the expected texts can be written out in full.
TTimedOperation Timed(const QString& operation, std::optional<std::uint64_t> nanoseconds,
                      QString input = {}, QString outcome = {}) {
  TTimedOperation op;
  op.clock = QTime(9, 30, 5, 42);
  op.operation = operation;
  op.input = std::move(input);
  op.outcome = std::move(outcome);
  op.nanoseconds = nanoseconds;
  // Whole milliseconds are cut off, not rounded: 1,234,567 ns gives 1 ms.
  if (nanoseconds) op.milliseconds = static_cast<std::uint32_t>(*nanoseconds / 1000000);
  op.failed = !nanoseconds;
  op.how = QStringLiteral("how");
  return op;
}

// One step of an index build. The fields are positions in the list of names that the test passes
// to IndexBuildHowText(), and their order is the order in which they are named in the text.
TIndexSortStep Step(TIndexSortKind kind, std::vector<int> fields, unsigned keyBits = 0,
                    std::uint32_t distinct = 0, int passes = 0) {
  TIndexSortStep step;
  step.kind = kind;
  step.fields = std::move(fields);
  step.keyBits = keyBits;
  step.distinct = distinct;
  step.passes = passes;
  return step;
}

// The main window at the top left of the screen as the window system puts it: 667 x 480 with
// its menu bar, its input pane (Panel1 and the menu bar) 161 high.
const QRect kMainFrame(0, 0, 667, 480);
// The expected rectangles of the placement test are worked out from these two sizes, 1180 x 560
// preferred and 480 x 360 at least. Changing either size in the window means working out those
// rows anew.
const QSize kPreferred = TTimingsWindow::kPreferredSize;
const QSize kMinimum = TTimingsWindow::kMinimumSize;

// The pane starts at the frame's top left corner and takes its full width, so a window placed just
// under it begins 161 below the frame's top.
QRect InputPaneOf(const QRect& mainFrame) {
  return {mainFrame.topLeft(), QSize(mainFrame.width(), 161)};
}

// Counters of the given kind with the rest at their defaults, so that a row sets just the numbers
// its sentence is made from.
TSearchCounters Counters(TSearchKind kind) {
  TSearchCounters counters;
  counters.kind = kind;
  return counters;
}

}  // namespace

// Tests the list of timed operations from its texts up to the window that shows them. The tests of
// texts, summary and placement work on plain values. Those that open a TTestForm write the sample
// table first, since init() only makes the folder for it.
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
    // The three operations carry what a CSV file can get wrong: quotes with a comma, a line break
    // inside a field, and empty fields.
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
    // 1,234,567 ns appear as 1 ms, cut off, and as 1234.6 µs, rounded to a tenth.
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

  // A tenth of a microsecond is 100 ns, so 50 ns is the first value to round up. 999,950 ns are
  // 9999.5 tenths, which round to 10,000 and so carry into 1000.0. 22,613,456 ns are 226,134.56
  // tenths, shown as 22613.5.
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
    // The runs of Find Key in order of size are 1000, 2000, 3000 and 9001 ns, so the median is
    // (2000 + 3000) / 2 = 2500. The other operations stand between them to show that runs are
    // gathered by name and not by neighbourhood.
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
    // The model is attached to the empty log and has to follow each Append() and the Clear() by
    // itself, as nothing here tells it to refresh.
    TTimingsSummary model(log);
    log.Append(Timed("Find Key", 3000));
    log.Append(Timed("Find Key", 1000));
    log.Append(Timed("Find Key", 2000));
    QCOMPARE(model.rowCount(), 1);
    // With three runs the median is the middle one, 2000 ns, shown in microseconds.
    QCOMPARE(model.data(model.index(0, TTimingsSummary::colMedian)).toString(), QString("2.0"));
    log.Clear();
    QCOMPARE(model.rowCount(), 0);
  }

  // Each row pairs the counters of a search with the sentence they must give. Counters are copied
  // into the row when it is added, so a variable may be changed afterwards for the next row.
  void howTheEngineSearched_data() {
    QTest::addColumn<TSearchCounters>("counters");
    QTest::addColumn<QString>("how");
    TSearchCounters key = Counters(TSearchKind::skKeySearch);
    // Two key fields name the first two of the index's fields, State;City, and leave LastName out.
    key.keyFields = 2;
    key.binarySearches = 1;
    key.searched = 1'000'000;
    // 2 to the power of 20 is 1,048,576, so 20 halvings are enough for a million records.
    key.steps = 20;
    QTest::newRow("key search on the leading fields")
        << key << "binary search in the index on State;City, 20 steps over 1,000,000 records";
    TSearchCounters coded = Counters(TSearchKind::skKeySearch);
    coded.keyFields = 1;
    coded.byCode = true;
    QTest::newRow("key search by code")
        << coded
        << "State's code looked up in its dictionary, its records in the index's table "
           "of runs";
    // The code settles State, the first of the two fields, so the binary search is left with City
    // alone. It runs over the 2,301 records of that State's run and not over the whole table.
    coded.keyFields = 2;
    coded.binarySearches = 1;
    coded.searched = 2'301;
    coded.steps = 12;
    QTest::newRow("key search by code, then in the run")
        << coded
        << "State's code looked up in its dictionary, its records in the index's table "
           "of runs, then binary search on City, 12 steps over 2,301 records";
    TSearchCounters codedRange = Counters(TSearchKind::skView);
    codedRange.ranged = true;
    codedRange.byCode = true;
    // Counts the bounds that were placed. With byCode set, the sentence says that the bound came
    // from State's code and speaks of no binary search.
    codedRange.binarySearches = 1;
    codedRange.keyFields = 1;
    codedRange.slice = 9'000;
    QTest::newRow("range by code")
        << codedRange << "range: one bound placed by State's code, 9,000 records";
    // Counts of one check the singular forms, "1 record" and "1 field".
    TSearchCounters scan = Counters(TSearchKind::skRecordScan);
    scan.keyFields = 1;
    scan.scanned = 1;
    QTest::newRow("scan") << scan << "scan of 1 record comparing 1 field";
    TSearchCounters range = Counters(TSearchKind::skView);
    range.ranged = true;
    range.binarySearches = 2;
    // The steps are those of one search and not the sum of both, so the sentence says "20 steps
    // each".
    range.steps = 20;
    range.slice = 136'043;
    range.kept = 136'043;
    QTest::newRow("range") << range << "range: two binary searches, 20 steps each, 136,043 records";
    // Keeps the slice of 136,043 records from the range, which is also the number the filter then
    // has to go through. With a single binary search the word "each" goes.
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
    // Neither ranged nor filtered, so the slice is the whole table and no search is claimed.
    TSearchCounters whole = Counters(TSearchKind::skView);
    whole.slice = 1'000'000;
    QTest::newRow("no range or filter")
        << whole << "no range or filter: all 1,000,000 records, nothing searched";
    // Nothing is set as kept, and a kept count of 0 is what makes the sentence end in "no match".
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
    // The index's fields come as one text separated by semicolons, and the sentence takes as many
    // from its front as the counters ask for.
    QCOMPARE(HowText(counters, "State;City;LastName"), how);
  }

  void howAnIndexWasBuilt_data() {
    QTest::addColumn<TIndexBuildNote>("note");
    QTest::addColumn<QString>("how");
    // Wraps the steps of a build in a note over 1,000,000 records, the number that ends every
    // sentence below.
    const auto note = [](std::vector<TIndexSortStep> steps) {
      return TIndexBuildNote{1, 1'000'000, std::move(steps)};
    };
    // No steps at all stand for the table's own order and not for an error.
    QTest::newRow("no index") << note({}) << "no index: the table's own order of 1,000,000 records";
    // With a count of distinct codes the sentence gives that count, 2,974, and leaves out the 12
    // key bits.
    QTest::newRow("a coded text")
        << note({Step(TIndexSortKind::isCounting, {2}, 12, 2974)})
        << "counting sort of 2,974 codes of LastName over 1,000,000 records";
    // Without distinct codes the key's width is given instead. State comes before CustNo because
    // the step lists field 1 before field 0.
    QTest::newRow("two small fields packed")
        << note({Step(TIndexSortKind::isCounting, {1, 0}, 14)})
        << "counting sort of 14-bit keys of State;CustNo over 1,000,000 records";
    QTest::newRow("packed wider")
        << note({Step(TIndexSortKind::isRadix, {1, 3, 2}, 27, 0, 3)})
        << "radix sort of 27-bit keys of State;City;LastName in 3 passes over 1,000,000 records";
    // The in-place sort is given no number of passes, and its sentence mentions none.
    QTest::newRow("in place")
        << note({Step(TIndexSortKind::isRadixInPlace, {0}, 33)})
        << "in-place radix sort of 33-bit keys of CustNo over 1,000,000 records";
    // Two steps are joined by "then", and the number of records is given once, after the last of
    // them. A single pass is written as "1 pass".
    QTest::newRow("a text heap, then a number")
        << note({Step(TIndexSortKind::isRadix, {0}, 33, 0, 1),
                 Step(TIndexSortKind::isTextPrefix, {4})})
        << "radix sort of 33-bit keys of CustNo in 1 pass, then radix sort of the texts of "
           "Address by their first 16 bytes over 1,000,000 records";
    // Marks a step as sorting within each run of equal values left by the step before the runs,
    // and not over the whole table.
    const auto inRuns = [](TIndexSortStep step) {
      step.inRuns = true;
      return step;
    };
    // The words "in each run of one State" stand once, before the first of the two steps that work
    // in runs. The second simply follows with "then".
    QTest::newRow("a coded text, then each of its runs")
        << note({Step(TIndexSortKind::isCounting, {1}, 6, 51),
                 inRuns(Step(TIndexSortKind::isTextPrefix, {4})),
                 inRuns(Step(TIndexSortKind::isRadix, {3, 2}, 20, 0, 2))})
        << "counting sort of 51 codes of State, then in each run of one State: radix sort of the "
           "texts of Address by their first 16 bytes, then radix sort of 20-bit keys of "
           "City;LastName in 2 passes over 1,000,000 records";
    QTest::newRow("small runs")
        << note({Step(TIndexSortKind::isCounting, {2}, 12, 2974),
                 inRuns(Step(TIndexSortKind::isComparison, {3}))})
        << "counting sort of 2,974 codes of LastName, then in each run of one LastName: "
           "comparison sort of City over 1,000,000 records";
  }
  void howAnIndexWasBuilt() {
    QFETCH(TIndexBuildNote, note);
    QFETCH(QString, how);
    // The order of these names gives the field numbers used in the rows: 0 is CustNo, 1 State, 2
    // LastName, 3 City and 4 Address.
    QCOMPARE(IndexBuildHowText(note, {"CustNo", "State", "LastName", "City", "Address"}), how);
  }

  void methodsOfTheSearchNotes() {
    QCOMPARE(MethodOf(Counters(TSearchKind::skKeySearch)), TTimedMethod::tmKeySearch);
    QCOMPARE(MethodOf(Counters(TSearchKind::skRecordScan)), TTimedMethod::tmLocate);
    // The same view is looked at three times: with no range or filter it counts as other, with a
    // range as range, and with both as filter.
    TSearchCounters view = Counters(TSearchKind::skView);
    QCOMPARE(MethodOf(view), TTimedMethod::tmOther);
    view.ranged = true;
    QCOMPARE(MethodOf(view), TTimedMethod::tmRange);
    view.filtered = true;  // the filter is what costs
    QCOMPARE(MethodOf(view), TTimedMethod::tmFilter);
    QCOMPARE(MethodOf(Counters(TSearchKind::skFindScan)), TTimedMethod::tmFilter);
    QCOMPARE(MethodOf(Counters(TSearchKind::skStored)), TTimedMethod::tmOther);
    // Each method its own colour, none of them the others'.
    QSet<QRgb> colours;
    // The set drops equal colours, so its size is 7 only if all seven differ. The methods are
    // listed by hand, so a new one has to be added here and to the number below.
    for (TTimedMethod method :
         {TTimedMethod::tmOther, TTimedMethod::tmScan, TTimedMethod::tmKeySearch,
          TTimedMethod::tmRange, TTimedMethod::tmFilter, TTimedMethod::tmLocate,
          TTimedMethod::tmIndexBuild})
      colours.insert(MethodColour(method).rgb());
    QCOMPARE(colours.size(), 7);
  }

  // Where the Timings window goes, as frames in screen coordinates.
  void placementBesideOrBelow_data() {
    // Rectangles are given as left, top, width and height. The rows follow one order of choice:
    // beside the main window at the preferred width, beside it but narrower, below it, and last
    // over it but under the input pane.
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("mainFrame");
    QTest::addColumn<QRect>("expected");
    // To the right of 667 there are 1920 - 667 = 1253 left, enough for the preferred 1180.
    QTest::newRow("1920 wide: beside on the right")
        << QRect(0, 0, 1920, 1040) << kMainFrame << QRect(667, 0, 1180, 560);
    // The screen begins at 1920, so its room has to be measured from its own edges: 3840 - 2597 =
    // 1243 on the right.
    QTest::newRow("a second screen to the right")
        << QRect(1920, 0, 1920, 1040) << kMainFrame.translated(1930, 50)
        << QRect(2597, 50, 1180, 560);
    // Only 3 are left on the right, while the left has 1250. The window ends where the main window
    // begins: 1250 - 1180 = 70.
    QTest::newRow("room on the left only")
        << QRect(0, 0, 1920, 1040) << QRect(1250, 100, 667, 480) << QRect(70, 100, 1180, 560);
    // 1280 - 667 = 613 lies between the minimum of 480 and the preferred 1180, so the window takes
    // just that.
    QTest::newRow("1280 wide: beside, narrower")
        << QRect(0, 0, 1280, 1024) << kMainFrame << QRect(667, 0, 613, 560);
    // The left side has 100 and the right side 1280 - 767 = 513, which is still above the minimum
    // width.
    QTest::newRow("the wider side when neither has the preferred width")
        << QRect(0, 0, 1280, 1024) << QRect(100, 0, 667, 480) << QRect(767, 0, 513, 560);
    // The sides have 400 and 213, both under 480. Below, the window keeps its full width by moving
    // left from 400 to 100, where it ends at the screen's edge, 1280.
    QTest::newRow("too narrow beside: below")
        << QRect(0, 0, 1280, 1024) << QRect(400, 0, 667, 400) << QRect(100, 400, 1180, 560);
    // Below the main window 900 - 480 = 420 are left: less than the preferred 560, but above the
    // minimum of 360.
    QTest::newRow("below, lower") << QRect(0, 0, 1024, 900) << kMainFrame
                                  << QRect(0, 480, 1024, 420);
    // Below the main window's foot at 752 only 272 are left, under the minimum height. The window
    // therefore starts under the input pane, at 272 + 161 = 433, and covers the grid.
    QTest::newRow("centred on 1280 x 1024: over the grid, below the input pane")
        << QRect(0, 0, 1280, 1024) << QRect(306, 272, 667, 480) << QRect(100, 433, 1180, 560);
    QTest::newRow("1024 x 768: below the input pane")
        << QRect(0, 0, 1024, 768) << kMainFrame << QRect(0, 161, 1024, 560);
    // Under the pane 600 - 161 = 439 are left, so the height shrinks to that.
    QTest::newRow("800 x 600: below the input pane, lower")
        << QRect(0, 0, 800, 600) << kMainFrame << QRect(0, 161, 800, 439);
    // Only 480 - 161 = 319 are left, less than the minimum height. The window keeps its 360 and
    // runs past the foot of the screen, because the pane has to stay clear.
    QTest::newRow("640 x 480: the minimum height, past the screen's foot")
        << QRect(0, 0, 640, 480) << QRect(0, 0, 640, 480) << QRect(0, 161, 640, 360);
  }
  void placementBesideOrBelow() {
    QFETCH(QRect, available);
    QFETCH(QRect, mainFrame);
    QFETCH(QRect, expected);
    const QRect pane = InputPaneOf(mainFrame);
    const QRect place = TimingsPlacement(available, mainFrame, pane, kPreferred, kMinimum);
    QCOMPARE(place, expected);
    QVERIFY(!place.intersects(pane));
    QVERIFY(place.width() >= kMinimum.width() && place.height() >= kMinimum.height());
    // Only left and right are checked against the screen, since the row for 640 x 480 goes beyond
    // its foot on purpose.
    QVERIFY(place.left() >= available.left() && place.right() <= available.right());
  }

  // Through the real window on the offscreen screen (800 x 600): the input pane stays clear,
  // and the newest row is in view when the window is shown and as rows arrive.
  void timingsWindowKeepsClearOfTheInputPaneAndShowsTheNewestRow() {
    table_->Write(NumberedCustomers(3));
    TTestForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Far more rows than fit on this screen, so the newest is in view only if the window has
    // scrolled to it.
    for (int i = 0; i < 60; ++i) form.Timings.Append(Timed("Find Key", 500 + i));
    form.Timings1->trigger();
    TTimingsWindow& window = *form.TimingsWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    // Measured on the real window, as its menu bar and frame need not have the heights that the
    // table of placements assumes.
    const QRect pane(form.Panel1->mapToGlobal(QPoint(0, 0)), form.Panel1->size());
    QVERIFY(!window.frameGeometry().intersects(pane));
    QVERIFY(window.width() >= 480 && window.height() >= 360);
    QCOMPARE(window.minimumSize(), QSize(480, 360));
    const QRect screen = window.screen()->availableGeometry();
    QCOMPARE(window.frameGeometry(),
             TimingsPlacement(screen, form.frameGeometry(), pane, TTimingsWindow::kPreferredSize,
                              TTimingsWindow::kMinimumSize));

    // The newest row counts as in view when its whole cell lies inside the grid's viewport and the
    // chart is scrolled to its end.
    const auto newestInView = [&] {
      QTableView* grid = window.OperationsGrid;
      const QModelIndex newest = grid->model()->index(grid->model()->rowCount() - 1, 0);
      const QRect cell = grid->visualRect(newest);
      const QScrollBar* chart = window.ChartScroll->verticalScrollBar();
      return grid->viewport()->rect().contains(cell) && chart->value() == chart->maximum();
    };
    QVERIFY(newestInView());
    // These rows arrive while the window is open, and both views have to follow them.
    for (int i = 0; i < 5; ++i) form.Timings.Append(Timed("Start Scan", 22'000'000));
    QCoreApplication::processEvents();
    QVERIFY(newestInView());
    // Shown again after more rows came while it was hidden.
    window.close();
    for (int i = 0; i < 20; ++i) form.Timings.Append(Timed("Locate", 9000));
    // Closing only hid the window, so this shows the same one again and the reference taken above
    // still holds.
    form.Timings1->trigger();
    QCoreApplication::processEvents();
    QVERIFY(newestInView());
  }

  void namedTableOpensAndTakesTheEditsBack() {
    table_->Write(NumberedCustomers(3));  // the sample, which must stay as it is
    const QString named = table_->Root() + "/mine.cds";
    WriteTableFile(named.toStdString(), NumberedCustomers(5));
    // Read before the form exists, to be compared with the file after the form has closed its
    // table.
    const QByteArray sample = [&] {
      QFile file(table_->DataPath());
      return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const QString started = QDir::currentPath();
    // The name "mine.cds" can be found only from this folder. The current folder belongs to the
    // whole process, so it is put back right after the form is built, which also shows that the
    // later writing does not depend on it.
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
      // Leaving the program closes the table, and that writes the posted edit to the named file.
      form.Exit1->trigger();
    }
    QCOMPARE(StoredText(named, 0, 1), QString("Carter"));
    QFile file(table_->DataPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), sample);
    QVERIFY(dialogs_->shown.empty());
  }

  void namedTableMissingShowsItsPath() {
    // The sample is there, so a window that fell back on it would be noticed: its dataset would be
    // active.
    table_->Write(NumberedCustomers(3));
    const QString named = table_->Root() + "/absent.cds";
    TTestForm form(SearchFrame(), named);
    QCOMPARE(dialogs_->Messages(),
             QStringList(named + " not found. This project requires this file, named on its "
                                 "command line. Cannot continue."));
    QVERIFY(!form.ClientDataSet1.Active());
    QCOMPARE(form.continuations, 0);
    // A failed start must not leave a new, empty table file under the name that was asked for.
    QVERIFY(!QFileInfo::exists(named));
  }

  void timingsWindowOpensBesideWithoutHoldingTheMainWindow() {
    table_->Write(NumberedCustomers(3));
    TTestForm form;
    form.show();
    // The window is made when it is first asked for, so there is none yet.
    QVERIFY(!form.TimingsWindow());
    form.Timings1->trigger();
    TTimingsWindow* window = form.TimingsWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(window->isWindow());
    QVERIFY(!window->isModal());
    // The main window is its parent, so Qt deletes it together with the main window.
    QCOMPARE(window->parentWidget(), &form);
    QCOMPARE(window->windowTitle(), QString("Timings"));
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(form.isEnabled());
    form.Timings1->trigger();  // shows the same window again
    QCOMPARE(form.findChildren<TTimingsWindow*>().size(), 1);
    // Its buttons are its own: closing and opening the table switches the main window's alone.
    form.Close1->trigger();
    // The Timings window is a child of the form, and switching off the form's buttons must not
    // reach the buttons inside it.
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
    // Taken before any button is used, as the text that the clipboard and the file must both
    // match.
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

    // False stands for a dialog that was cancelled, so the name that comes with it must not be
    // used.
    dialogs_->QueueFileName(false, table_->Root() + "/cancelled.csv");
    window.SaveCsvBtn->click();
    QVERIFY(!QFileInfo::exists(table_->Root() + "/cancelled.csv"));

    const QString nowhere = table_->Root() + "/no/such/folder/timings.csv";
    dialogs_->QueueFileName(true, nowhere);
    window.SaveCsvBtn->click();
    // Nothing has been cleared since the test began, so a count of 1 also shows that the two saves
    // before this one reported no error.
    QCOMPARE(dialogs_->Errors().size(), 1);
    // Only the beginning is compared, because the reason after the colon is not fixed here.
    QVERIFY(dialogs_->Errors()[0].startsWith("Cannot save the timings to " + nowhere + ": "));

    window.ClearBtn->click();
    QCOMPARE(form.Timings.rowCount(), 0);
    // The summary is a model of its own and has to empty itself along with the list.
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
    // Saves to the path through the window's button and returns the first error, or an empty text
    // when there was none. Comparing the result with QString() therefore checks that the save
    // succeeded.
    const auto save = [&](const QString& path) {
      dialogs_->Clear();
      dialogs_->QueueFileName(true, path);
      window.SaveCsvBtn->click();
      return dialogs_->Errors().value(0);
    };
    // Uses lstat, which looks at a link itself and not at what it points to. Otherwise a link
    // replaced by a file could not be told from one that was left alone.
    const auto type = [](const QString& path) {
      // Zeroed, so that a path that cannot be read gives a type of 0, which equals none of the
      // types expected below.
      struct stat info {};
      ::lstat(path.toUtf8().constData(), &info);
      return info.st_mode & S_IFMT;
    };

    QVERIFY(QFile::link("/dev/null", root + "/null.csv"));
    QCOMPARE(save(root + "/null.csv"), QString());
    QCOMPARE(type(root + "/null.csv"), mode_t{S_IFLNK});
    QCOMPARE(type("/dev/null"), mode_t{S_IFCHR});
    const QString device = root + "/device.csv";  // a device node made for the test
    // Making a device node needs rights that the user running the tests may not have, so this part
    // is left out when the call fails.
    if (::mknod(device.toUtf8().constData(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
      QCOMPARE(save(device), QString());
      QCOMPARE(type(device), mode_t{S_IFCHR});
    }

    const QString fifo = root + "/pipe.csv";
    QCOMPARE(::mkfifo(fifo.toUtf8().constData(), 0644), 0);
    // Opening a pipe for writing normally waits until someone reads from it, so this save would
    // hang if it were not refused. It has to come before the reader is opened below.
    QCOMPARE(save(fifo),
             "Cannot save the timings to " + fifo + ": it is a pipe that no program reads from.");
    // O_NONBLOCK lets the reading end open at once, though nothing is writing yet.
    const int reader = ::open(fifo.toUtf8().constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    QCOMPARE(save(fifo), QString());
    // One byte longer than the CSV, so that anything written beyond it would show in the count
    // that read() returns. The text is short enough to wait in the pipe until it is read here.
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
    // The second name raises the file's link count to 2, the number that the error message gives.
    QCOMPARE(::link(linked.toUtf8().constData(), (root + "/other-name.csv").toUtf8().constData()),
             0);
    QCOMPARE(save(readOnly), "Cannot save the timings to " + readOnly + ": the file is read-only.");
    QCOMPARE(save(linked), "Cannot save the timings to " + linked +
                               ": the file has other hard links (2 names in all), which would go "
                               "on holding the old file.");
    // After both refusals each file must still hold its old text, neither emptied nor partly
    // written.
    for (const QString& path : {readOnly, linked}) {
      QFile file(path);
      QVERIFY(file.open(QIODevice::ReadOnly));
      QCOMPARE(file.readAll(), QByteArray("old"));
    }
  }

  void chartDescribesEveryBarOnItsScale() {
    TTimingsLog log;
    TTimingsChart chart(log);
    // 520 ns and 22,613,456 ns are the smallest and largest durations. The scale runs between the
    // powers of ten around them, from 0.1 µs to 100 ms.
    log.Append(Timed("Find Key", 520));
    log.Append(Timed("Start Scan", 22'613'456));
    log.Append(Timed("Locate", {}));
    TTimedOperation build = Timed("Index On", 10'500'000);
    // Timed() leaves the method at its default, and the description adds words for the method in
    // this row alone.
    build.method = TTimedMethod::tmIndexBuild;
    log.Append(build);
    QCOMPARE(chart.accessibleName(), QString("Durations chart"));
    QCOMPARE(chart.accessibleDescription(),
             QString("Bar chart of each timed operation's duration, on a logarithmic scale from "
                     "0.1 µs to 100 ms. 1  Find Key: 0.5 µs. 2  Start Scan: 22.61 ms. "
                     "3  Locate: failed. 4  Index On: 10.50 ms, index build."));
    QVERIFY(chart.minimumHeight() > 3 * chart.fontMetrics().height());
    // The chart is never shown, so it gets a size by hand before grab() makes it paint itself.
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
      // Each button must be reachable from the keyboard, through a letter marked with & or a
      // shortcut such as the close button's Escape.
      QVERIFY2(button->text().contains('&') || !button->shortcut().isEmpty(),
               qPrintable(button->text()));
    }
    QCOMPARE(window.CloseBtn->shortcut(), QKeySequence(Qt::Key_Escape));
    for (QLabel* label : {window.OperationsLabel, window.ChartLabel, window.SummaryLabel})
      QVERIFY2(label->buddy() && label->text().contains('&'), qPrintable(label->text()));
    QCOMPARE(window.OperationsGrid->accessibleName(), QString("Timed operations"));
    QCOMPARE(window.SummaryGrid->accessibleName(), QString("Summary per operation"));
    QList<QWidget*> chain;
    // Qt's focus chain is a ring, so the walk stops when it comes back to a widget it has already
    // taken. Widgets that Tab skips or that are hidden are passed over.
    for (QWidget* widget = window.OperationsGrid; widget && !chain.contains(widget);
         widget = widget->nextInFocusChain())
      if (widget->focusPolicy() & Qt::TabFocus && widget->isVisibleTo(&window)) chain << widget;
    const QList<QWidget*> designed = {window.OperationsGrid, window.Chart,      window.SummaryGrid,
                                      window.CopyCsvBtn,     window.SaveCsvBtn, window.ClearBtn,
                                      window.CloseBtn};
    // Only the beginning is compared, as further widgets may follow the seven in the chain.
    QCOMPARE(chain.mid(0, designed.size()), designed);
    window.CloseBtn->click();
    QVERIFY(!window.isVisible());
  }
};

// Supplies the QApplication that the windows, the clipboard and the screen need.
QTEST_MAIN(TimingsTest)
#include "TimingsTest.moc"
