#pragma once
// TOpenProgress: for the length of one Open of a dataset, how much of its table file has been
// read, in a small window of its own. The window comes up only once the open has taken a second,
// so that a quick open shows nothing and a long one never looks hung; it goes when the open ends
// (the object's scope), however it ends.
//
// The dataset reports on the thread that opens, which is the window's; between reports the
// window is repainted with user input held back, so that the user can start nothing else during
// the open.
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>

#include "ClientDataSet.h"

class QLabel;
class QProgressBar;
class QWidget;

class TOpenProgress {
 public:
  static constexpr std::int64_t kShowAfterMs = 1000;
  using Clock = std::function<std::int64_t()>;  // milliseconds, from any fixed point

  // Reports of `dataSet` reach the window, owned by `owner`, until destruction.
  TOpenProgress(TClientDataSet& dataSet, QWidget* owner, Clock clock = {});
  ~TOpenProgress();
  TOpenProgress(const TOpenProgress&) = delete;
  TOpenProgress& operator=(const TOpenProgress&) = delete;

  // The window, once shown; for tests.
  QWidget* Window() const { return window_; }

 private:
  void Report(std::uint64_t done, std::uint64_t total);
  void Show();

  TClientDataSet& dataSet_;
  QWidget* owner_;
  Clock clock_;
  std::int64_t start_;
  QString fileName_;
  QPointer<QWidget> window_;
  QLabel* text_ = nullptr;
  QProgressBar* bar_ = nullptr;
};
