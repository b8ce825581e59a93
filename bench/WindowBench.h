#pragma once
// What the two window benchmarks share: the real main window of a program over a generated
// table, its buttons clicked as a user clicks them, and each click's time read back from the
// Timings window's µs column, as the user reads it there. Between clicks the event loop runs
// until it is idle, so that painting and whatever the window does after an operation happen
// where they happen for a user, not inside the next click.
#include <QApplication>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "BenchTable.h"

class QPushButton;
class TFormFrame;

struct TWindowBenchOptions {
  std::uint32_t records = 1'000'000;
  int clicks = 20;
};

// "--records N" (or $BENCH_RECORDS) and "--clicks N", taken out of argv.
TWindowBenchOptions WindowBenchOptions(int& argc, char** argv);

// Before the application is made: the offscreen platform unless QT_QPA_PLATFORM names another.
void ChooseWindowPlatform();
// Boxes go to a recorder, so that an error is seen in the report and no box waits for a person.
void RecordBoxes();

// The window shown and painted, its table open, View > Timings shown beside it. Throws when
// the table did not open.
void PrepareWindow(TFormFrame& form);

// Runs the event loop until nothing is left to do now: posted events, timers due, painting.
void Settle();

// Clicks `button` with the mouse, lets the event loop settle, and returns the µs that the
// Timings window's newest row shows. Throws when the click added no row.
double ClickTimed(TFormFrame& form, QPushButton& button);

// The dataset call a click makes, made straight from here inside a handler once the event loop has
// settled, as the click finds it, and timed around the call alone: the engine's share of the
// click (with the window's OnDataChange it raises), in µs.
double CallTimed(TFormFrame& form, const std::function<void()>& call);

// The resident memory of the process with the window shown, against the table file's size.
void PrintMemory(std::uint64_t residentBytes, std::uint64_t fileBytes);

// Each operation's readings, reported as the median, the lowest and the highest, beside the
// median of the dataset call alone.
class TClickFigures {
 public:
  void Add(const QString& operation, double microseconds);
  void AddCall(const QString& operation, double microseconds);
  // The table on standard output, under a line naming the program, the size and the setting.
  void Print(const char* program, std::uint32_t records) const;

 private:
  struct TReadings {
    QString operation;
    std::vector<double> clicks, calls;
  };
  TReadings& Of(const QString& operation);
  std::vector<TReadings> figures_;
};

// The run of one program's benchmark: the table generated (or reused), the window made over it,
// `drive(form, clicks, figures)` clicking its buttons, the figures printed. Returns the exit
// status: 1 when anything failed or a box was shown.
template <class Form, class Drive>
int RunWindowBench(const char* program, int argc, char** argv, Drive drive) {
  ChooseWindowPlatform();
  const TWindowBenchOptions options = WindowBenchOptions(argc, argv);
  try {
    const std::string table = EnsureSampleTable(BenchDataDir(), options.records);
    QApplication app(argc, argv);
    RecordBoxes();
    TClickFigures figures;
    std::uint64_t resident = 0;
    {
      Form form(QString::fromStdString(table));
      PrepareWindow(form);
      resident = ResidentBytes();
      drive(form, options.clicks, figures);
    }
    figures.Print(program, options.records);
    PrintMemory(resident, FileSize(table));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", program, error.what());
    return 1;
  }
  return 0;
}
