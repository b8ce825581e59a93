#pragma once
// Progress of long work that holds the window's thread: opening a table file, importing a CSV
// file, writing a table back. TProgressWindow is a small window of its own that comes up only once
// the work has taken a while (a second; half a second for a write), so that quick work shows
// nothing and long work never looks hung; it goes when the work ends (the object's scope),
// however it ends. TOpenProgress shows one Open of a dataset in it, how much of its table file has
// been read, and TWriteProgress one write of a table, how much has been written.
//
// Reports come on the thread that works, which is the window's; between reports the windows are
// repainted with user input held back, so that the user can start nothing else meanwhile, and
// what a timer or a signal to end the program would start asks Working() first and waits until
// the work ends.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "ClientDataSet.h"

class QLabel;
class QProgressBar;

class TProgressWindow {
 public:
  static constexpr std::int64_t kShowAfterMs = 1000;
  using Clock = std::function<std::int64_t()>;  // milliseconds, from any fixed point

  // The window is owned by `owner` and named `name`, its text `name` + "Text" and its bar
  // `name` + "Bar", which assistive technology calls `barAccessibleName`.
  TProgressWindow(QWidget* owner, QString name, QString barAccessibleName, Clock clock = {},
                  std::int64_t showAfterMs = kShowAfterMs);
  ~TProgressWindow();
  // Whether some work with a progress window is under way.
  static bool Working() { return working_ > 0; }
  TProgressWindow(const TProgressWindow&) = delete;
  TProgressWindow& operator=(const TProgressWindow&) = delete;

  // `text` and the bar at `done` of `total`, once the work has taken kShowAfterMs.
  void Report(const QString& text, std::uint64_t done, std::uint64_t total);
  // The window, once shown; for tests.
  QWidget* Window() const { return window_; }

 private:
  void Show();

  static inline int working_ = 0;
  QWidget* owner_;
  QString name_, barAccessibleName_;
  Clock clock_;
  std::int64_t start_, showAfterMs_;
  QPointer<QWidget> window_;
  QLabel* text_ = nullptr;
  QProgressBar* bar_ = nullptr;
};

// "12" for 12 MiB, rounded.
QString MiB(std::uint64_t bytes);

// One kind of report of a dataset (its member `event`) shown in a window of its own until
// destruction; `text` words a report for the table file's name.
class TDataSetProgress {
 public:
  using Clock = TProgressWindow::Clock;
  using Text = QString (*)(const QString& fileName, std::uint64_t done, std::uint64_t total);

  TDataSetProgress(TClientDataSet& dataSet, TProgressEvent TClientDataSet::*event, Text text,
                   QWidget* owner, QString name, QString barAccessibleName, Clock clock,
                   std::int64_t showAfterMs);
  ~TDataSetProgress();
  TDataSetProgress(const TDataSetProgress&) = delete;
  TDataSetProgress& operator=(const TDataSetProgress&) = delete;

  QWidget* Window() const { return window_.Window(); }

 private:
  TClientDataSet& dataSet_;
  TProgressEvent TClientDataSet::*event_;
  Text text_;
  TProgressWindow window_;
  QString fileName_;
};

// One Open of `dataSet`: how much of its table file has been read.
class TOpenProgress : public TDataSetProgress {
 public:
  static constexpr std::int64_t kShowAfterMs = TProgressWindow::kShowAfterMs;
  TOpenProgress(TClientDataSet& dataSet, QWidget* owner, Clock clock = {});
};

// The writes of `dataSet`'s Close (or CloseForExit): how much has been written.
class TWriteProgress : public TDataSetProgress {
 public:
  static constexpr std::int64_t kShowAfterMs = 500;
  TWriteProgress(TClientDataSet& dataSet, QWidget* owner, Clock clock = {});
};
