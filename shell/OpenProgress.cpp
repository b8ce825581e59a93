/*
 * Shows how far long work has got while that work holds the window's thread. A dataset progress
 * object hooks itself into one of the dataset's events for its lifetime; each report is worded by
 * a plain function and passed to a TProgressWindow, which stays hidden until its delay has passed.
 * Painting happens only inside a report, so work that reports nothing shows nothing. A count
 * shared by the progress windows tells the rest of the program that such work is under way.
 */
#include "OpenProgress.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>
#include <chrono>

#include "Application.h"

namespace {

std::int64_t SteadyMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// Half a MiB is added before the shift, which rounds to the nearest: 1.5 MiB gives 2, one byte
// less gives 1. The C locale keeps the digits independent of the user's settings.
QString MiB(std::uint64_t bytes) {
  return QLocale::c().toString(static_cast<qulonglong>((bytes + (1 << 19)) >> 20));
}

TProgressWindow::TProgressWindow(QWidget* owner, QString name, QString barAccessibleName,
                                 Clock clock, std::int64_t showAfterMs)
    : owner_(owner),
      name_(std::move(name)),
      barAccessibleName_(std::move(barAccessibleName)),
      clock_(clock ? std::move(clock) : Clock(SteadyMilliseconds)),
      start_(clock_()),
      showAfterMs_(showAfterMs) {
  // Counted from construction, not from the first showing, so Working() holds during the delay
  // too. A count rather than a flag lets one piece of work run inside another.
  ++working_;
}

TProgressWindow::~TProgressWindow() {
  --working_;
  // Null when the delay never passed, or when the owner has already deleted its child; deleting
  // null does nothing.
  delete window_.data();
}

void TProgressWindow::Show() {
  window_ = new QWidget(owner_, Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
  window_->setObjectName(name_);
  window_->setWindowTitle(Application().Title());
  window_->setWindowModality(Qt::ApplicationModal);
  // Closing only hides the window; the destructor deletes it, so text_ and bar_ stay valid for
  // later reports.
  window_->setAttribute(Qt::WA_DeleteOnClose, false);
  auto* layout = new QVBoxLayout(window_);
  text_ = new QLabel(window_);
  text_->setObjectName(name_ + QStringLiteral("Text"));
  text_->setMinimumWidth(320);
  bar_ = new QProgressBar(window_);
  bar_->setObjectName(name_ + QStringLiteral("Bar"));
  bar_->setAccessibleName(barAccessibleName_);
  bar_->setRange(0, 1000);
  layout->addWidget(text_);
  layout->addWidget(bar_);
  window_->show();
}

void TProgressWindow::Report(const QString& text, std::uint64_t done, std::uint64_t total) {
  // The delay is tested only when a report arrives: with a start of 5000 and a delay of 500, a
  // report at 5499 is dropped and one at 5500 brings the window up.
  if (!window_ && clock_() - start_ < showAfterMs_) return;
  if (!window_) Show();
  text_->setText(text);
  // Thousandths, matching the bar's range: 3 of 8 gives 375. A total of zero counts as finished,
  // which also avoids dividing by it.
  bar_->setValue(total == 0 ? 1000 : static_cast<int>(done * 1000 / total));
  // Painted now: the work holds this thread until it ends. What a timer or a signal would start
  // meanwhile waits for it (Working()).
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

TDataSetProgress::TDataSetProgress(TClientDataSet& dataSet, TProgressEvent TClientDataSet::*event,
                                   Text text, QWidget* owner, QString name,
                                   QString barAccessibleName, Clock clock, std::int64_t showAfterMs)
    : dataSet_(dataSet),
      event_(event),
      text_(text),
      window_(owner, std::move(name), std::move(barAccessibleName), std::move(clock), showAfterMs),
      fileName_(QFileInfo(QString::fromStdString(dataSet.FileName())).fileName()) {
  // The handler captures this object, so the object must stay where it is and outlive the handler.
  dataSet_.*event_ = [this](std::uint64_t done, std::uint64_t total) {
    window_.Report(text_(fileName_, done, total), done, total);
  };
}

// Runs before window_ is destroyed, so no report can reach a dead window. The event is left empty,
// not put back to an earlier handler.
TDataSetProgress::~TDataSetProgress() { dataSet_.*event_ = nullptr; }

namespace {

// The last report, with done equal to total, changes the wording, since checking follows the
// reading.
QString ReadText(const QString& fileName, std::uint64_t done, std::uint64_t total) {
  return done < total
             ? QStringLiteral("Reading %1: %2 of %3 MiB").arg(fileName, MiB(done), MiB(total))
             : QStringLiteral("Checking %1 (%2 MiB read)").arg(fileName, MiB(total));
}

QString WriteText(const QString& fileName, std::uint64_t done, std::uint64_t total) {
  return done < total
             ? QStringLiteral("Writing %1: %2 of %3 MiB").arg(fileName, MiB(done), MiB(total))
             : QStringLiteral("Writing %1: making sure that its %2 MiB are on the disk")
                   .arg(fileName, MiB(total));
}

}  // namespace

TOpenProgress::TOpenProgress(TClientDataSet& dataSet, QWidget* owner, Clock clock)
    : TDataSetProgress(dataSet, &TClientDataSet::OnOpenProgress, ReadText, owner,
                       QStringLiteral("OpenProgress"), QStringLiteral("Read of the table file"),
                       std::move(clock), kShowAfterMs) {}

// kShowAfterMs here is this class's own 500, not the 1000 of TProgressWindow.
TWriteProgress::TWriteProgress(TClientDataSet& dataSet, QWidget* owner, Clock clock)
    : TDataSetProgress(dataSet, &TClientDataSet::OnWriteProgress, WriteText, owner,
                       QStringLiteral("WriteProgress"), QStringLiteral("Write of the table file"),
                       std::move(clock), kShowAfterMs) {}
