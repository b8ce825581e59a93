/*
 * Drives the real main window for the benchmarks and turns what it shows into figures. The calls
 * go in order: the options and platform before the application exists, then an emptied box
 * recorder, the window, the timed clicks and calls, and the printed table. Settle stands between
 * these steps, so that work left over from one reading is not charged to the next. Errors reach
 * the caller as exceptions, and a recorded box counts as one, because the same recorder is tested
 * after opening, after each click and after each direct call.
 */
#include "WindowBench.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QGuiApplication>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "EventBridge.h"
#include "FormFrame.h"
#include "RecordingDialogs.h"
#include "Timing.h"
#include "TimingsLog.h"
#include "TimingsWindow.h"

namespace {

// The boxes shown so far, each as "caption: text".
std::string BoxesText() {
  std::string text;
  for (const TRecordingDialogs::Shown& box : Recorder().shown)
    text += (text.empty() ? "" : "; ") + box.text.toStdString();
  return text;
}

// The recorder is not emptied here, so a box found by one check would be found by later ones too;
// the throw ends the run first.
void CheckNoBox(const char* when) {
  if (!Recorder().shown.empty())
    throw std::runtime_error(std::string(when) + " showed a box: " + BoxesText());
}

}  // namespace

// The record count is taken out first, then the loop closes the gaps that --clicks and its value
// leave, keeping the other arguments in order. With "prog --clicks 5 -x", argv becomes "prog -x"
// and argc 2.
TWindowBenchOptions WindowBenchOptions(int& argc, char** argv) {
  TWindowBenchOptions options;
  options.records = RecordCountArgument(argc, argv);
  int out = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--clicks" && i + 1 < argc)
      options.clicks = std::max(1, std::stoi(argv[++i]));
    else
      argv[out++] = argv[i];
  }
  argc = out;
  argv[argc] = nullptr;
  return options;
}

void ChooseWindowPlatform() {
  // A variable that is set but empty counts as not set, so it too gives the offscreen platform.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

void RecordBoxes() { Recorder().Clear(); }

void PrepareWindow(TFormFrame& form) {
  // Tested before Active(), so that a failure to open is reported with the box's own text and not
  // just as a table that did not open.
  CheckNoBox("opening the table");
  if (!form.ClientDataSet1.Active()) throw std::runtime_error("the table did not open");
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) throw std::runtime_error("the window was not shown");
  form.activateWindow();
  form.Timings1->trigger();
  if (!form.TimingsWindow() || !QTest::qWaitForWindowExposed(form.TimingsWindow()))
    throw std::runtime_error("the Timings window was not shown");
  // The Timings window was shown last, so activation is asked for the main window again before any
  // click.
  form.activateWindow();
  Settle();
}

void Settle() {
  // Twice with a pause between: what the first round posts or starts (a zero-time timer, a
  // repaint) is done by the second.
  for (int round = 0; round < 2; ++round) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QTest::qWait(1);
  }
}

double ClickTimed(TFormFrame& form, QPushButton& button) {
  const QAbstractItemModel& rows = *form.TimingsWindow()->OperationsGrid->model();
  // The count before the click is also the index of the row it adds: with 4 rows, indexes 0 to 3,
  // the new row is 4 and the count must become 5.
  const int before = rows.rowCount();
  QTest::mouseClick(&button, Qt::LeftButton);
  Settle();
  // Comes before the row count test, so that an operation that failed with a box is reported by
  // that box's text.
  CheckNoBox(qPrintable(button.text()));
  if (rows.rowCount() != before + 1)
    throw std::runtime_error(button.text().toStdString() + " added no row to the Timings window");
  bool ok = false;
  const double microseconds =
      rows.index(before, TTimingsLog::colUs).data().toString().toDouble(&ok);
  if (!ok) throw std::runtime_error(button.text().toStdString() + " shows no µs figure");
  return microseconds;
}

double CallTimed(TFormFrame& form, const std::function<void()>& call) {
  Settle();
  BenchClock::time_point start, end;
  // Inside a handler, as a click's call is: the window's own handlers it raises (OnDataChange)
  // then find the wait cursor already up.
  RunHandler([&] {
    form.DataSource1.PostDelivery();  // as StartTiming posts it
    start = BenchClock::now();
    call();
    end = BenchClock::now();
  });
  Settle();
  CheckNoBox("a dataset call");
  return std::chrono::duration<double, std::micro>(end - start).count();
}

void PrintMemory(std::uint64_t residentBytes, std::uint64_t fileBytes) {
  const auto mib = [](std::uint64_t bytes) { return static_cast<double>(bytes) / (1 << 20); };
  std::printf("Resident memory with the window shown: %.0f MiB; the table file: %.0f MiB\n",
              mib(residentBytes), mib(fileBytes));
}

TClickFigures::TReadings& TClickFigures::Of(const QString& operation) {
  // A linear search that keeps the operations in the order they were first added, which is the
  // order Print lists them. The reference holds only until the next new operation, as insertion
  // may move the vector's elements; Add and AddCall use it at once.
  auto entry = std::find_if(figures_.begin(), figures_.end(),
                            [&](const TReadings& figure) { return figure.operation == operation; });
  if (entry == figures_.end()) entry = figures_.insert(figures_.end(), {operation, {}, {}});
  return *entry;
}

void TClickFigures::Add(const QString& operation, double microseconds) {
  Of(operation).clicks.push_back(microseconds);
}

void TClickFigures::AddCall(const QString& operation, double microseconds) {
  Of(operation).calls.push_back(microseconds);
}

void TClickFigures::Print(const char* program, std::uint32_t records) const {
  std::printf("%s, %u records, platform %s, accessibility %s: µs as the Timings window shows\n",
              program, records, qPrintable(QGuiApplication::platformName()),
              QAccessible::isActive() ? "active" : "off");
  std::printf(
      "| Operation | Clicks | Median µs | Lowest | Highest | The dataset call alone |\n"
      "|---|---|---|---|---|---|\n");
  for (const TReadings& figure : figures_) {
    const std::vector<double>& clicks = figure.clicks;
    std::printf("| %s | %zu | %.1f | %.1f | %.1f | %.1f |\n", qPrintable(figure.operation),
                clicks.size(), Median(clicks), *std::min_element(clicks.begin(), clicks.end()),
                *std::max_element(clicks.begin(), clicks.end()), Median(figure.calls));
  }
  std::fflush(stdout);
}
