#pragma once
// The signals that end a program from outside. SIGTERM, SIGHUP (a logout) and SIGINT (Ctrl+C in
// the terminal that started it, unless it was started with SIGINT ignored) are turned into a
// call on the event loop, so that the program can close its window as File > Exit does, and
// SIGXFSZ is ignored, so that writing past a file-size limit fails with an error that is shown
// instead of killing the program half way through the write.
#include <QObject>
#include <functional>

class QSocketNotifier;

class TExitSignals : public QObject {
 public:
  // `onSignal` runs from the event loop (through RunGuarded, so possibly while a handler waits on
  // a box, but never during long work that shows its progress: after it), once per signal
  // received. One object at a time; destroying it restores the default
  // actions.
  explicit TExitSignals(std::function<void()> onSignal, QObject* parent = nullptr);
  ~TExitSignals() override;
  TExitSignals(const TExitSignals&) = delete;
  TExitSignals& operator=(const TExitSignals&) = delete;

 private:
  void Drain();

  std::function<void()> onSignal_;
  QSocketNotifier* notifier_ = nullptr;
};
