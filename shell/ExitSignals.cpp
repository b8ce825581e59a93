#include "ExitSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <csignal>

#include "EventBridge.h"
#include "OpenProgress.h"

namespace {

// The handler may only do what is safe in a signal handler: one byte into a pipe that the event
// loop watches.
int pipeEnds[2] = {-1, -1};

void Note(int) {
  const int saved = errno;
  const char byte = 1;
  (void)!::write(pipeEnds[1], &byte, 1);
  errno = saved;
}

// Ctrl+C in a terminal. A program started with it ignored (in the background of a script, say)
// leaves it so, as programs do.
bool interruptTaken = false;

void SetAction(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(signal, &action, nullptr);
}

}  // namespace

TExitSignals::TExitSignals(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
  SetAction(SIGXFSZ, SIG_IGN);
  // Without the pipe (no descriptors left) the signals keep their default action.
  if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { Drain(); });
  SetAction(SIGTERM, Note);
  SetAction(SIGHUP, Note);
  struct sigaction interrupt {};
  ::sigaction(SIGINT, nullptr, &interrupt);
  interruptTaken = interrupt.sa_handler != SIG_IGN;
  if (interruptTaken) SetAction(SIGINT, Note);
}

TExitSignals::~TExitSignals() {
  SetAction(SIGTERM, SIG_DFL);
  SetAction(SIGHUP, SIG_DFL);
  if (interruptTaken) SetAction(SIGINT, SIG_DFL);
  interruptTaken = false;
  SetAction(SIGXFSZ, SIG_DFL);
  delete notifier_;
  for (int& end : pipeEnds) {
    if (end >= 0) ::close(end);
    end = -1;
  }
}

void TExitSignals::Drain() {
  // Long work that shows its progress (a write, an open) ends first; the signal waits in the pipe.
  if (TProgressWindow::Working()) {
    notifier_->setEnabled(false);
    QTimer::singleShot(50, this, [this] { notifier_->setEnabled(true); });
    return;
  }
  char bytes[16];
  ssize_t got;
  while ((got = ::read(pipeEnds[0], bytes, sizeof bytes)) > 0)
    for (ssize_t i = 0; i < got; ++i) RunGuarded(onSignal_);
}
