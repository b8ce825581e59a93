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

QString MiB(std::uint64_t bytes) {
  return QLocale::c().toString(static_cast<qulonglong>((bytes + (1 << 19)) >> 20));
}

}  // namespace

TOpenProgress::TOpenProgress(TClientDataSet& dataSet, QWidget* owner, Clock clock)
    : dataSet_(dataSet),
      owner_(owner),
      clock_(clock ? std::move(clock) : Clock(SteadyMilliseconds)),
      start_(clock_()),
      fileName_(QFileInfo(QString::fromStdString(dataSet.FileName())).fileName()) {
  dataSet_.OnOpenProgress = std::bind_front(&TOpenProgress::Report, this);
}

TOpenProgress::~TOpenProgress() {
  dataSet_.OnOpenProgress = nullptr;
  delete window_.data();
}

void TOpenProgress::Show() {
  window_ = new QWidget(owner_, Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
  window_->setObjectName(QStringLiteral("OpenProgress"));
  window_->setWindowTitle(Application().Title());
  window_->setWindowModality(Qt::ApplicationModal);
  window_->setAttribute(Qt::WA_DeleteOnClose, false);
  auto* layout = new QVBoxLayout(window_);
  text_ = new QLabel(window_);
  text_->setObjectName(QStringLiteral("OpenProgressText"));
  text_->setMinimumWidth(320);
  bar_ = new QProgressBar(window_);
  bar_->setObjectName(QStringLiteral("OpenProgressBar"));
  bar_->setAccessibleName(QStringLiteral("Read of the table file"));
  bar_->setRange(0, 1000);
  layout->addWidget(text_);
  layout->addWidget(bar_);
  window_->show();
}

void TOpenProgress::Report(std::uint64_t done, std::uint64_t total) {
  if (!window_ && clock_() - start_ < kShowAfterMs) return;
  if (!window_) Show();
  text_->setText(
      done < total
          ? QStringLiteral("Reading %1: %2 of %3 MiB").arg(fileName_, MiB(done), MiB(total))
          : QStringLiteral("Checking %1 (%2 MiB read)").arg(fileName_, MiB(total)));
  bar_->setValue(total == 0 ? 1000 : static_cast<int>(done * 1000 / total));
  // Painted now: the open holds this thread until it ends.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
