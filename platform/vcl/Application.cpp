/*
 * Supplies the caption and the dialogs behind message boxes, and the last stop for errors. Title
 * is worked out from ExeName on each call, so a path given to SetExeName shows in the next
 * caption. Application() builds the shared object on first use, and the free functions go through
 * it.
 */
#include "Application.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "Exception.h"

TApplication::TApplication() : dialogs_(std::make_unique<TQtDialogs>()) {}

QString TApplication::ExeName() const {
  if (!exeName_.isEmpty()) return exeName_;
  if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath();
  // Without a QCoreApplication, Qt cannot give the path, so the link to the running binary is
  // resolved instead.
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

void TApplication::SetExeName(const QString& path) { exeName_ = path; }

QString TApplication::Title() const { return TitleFromExeName(ExeName()); }

void TApplication::SetDialogs(std::unique_ptr<TDialogs> dialogs) {
  dialogs_ = dialogs ? std::move(dialogs) : std::make_unique<TQtDialogs>();
}

void TApplication::HandleException(const std::exception& error) noexcept {
  if (dynamic_cast<const EAbort*>(&error)) return;
  try {
    dialogs_->ShowError(Title(), ErrorBoxText(QString::fromUtf8(error.what())));
  } catch (...) {
    // Nowhere left to report to; the program runs on.
  }
}

TApplication& Application() {
  static TApplication application;
  return application;
}

QString ErrorBoxText(const QString& message) {
  // By character code, "Disk full" gains a full stop, while "Done!" (33) and "Done." (46) stay as
  // they are.
  if (!message.isEmpty() && message.back().unicode() > u'.') return message + u'.';
  return message;
}

QString TitleFromExeName(const QString& path) {
  QString name = path.mid(path.lastIndexOf(u'/') + 1);
  const qsizetype dot = name.indexOf(u'.');
  // Folders are already gone, so their dots don't count: "/opt/app.v2/RUN.x.exe" is cut to "RUN"
  // and ends as "Run".
  if (dot >= 0) name.truncate(dot);
  if (name.size() > 1) name = name.left(1) + name.mid(1).toLower();
  return name;
}

void ShowMessage(const QString& text) {
  Application().Dialogs().ShowMessage(Application().Title(), text);
}

bool InputQuery(const QString& caption, const QString& prompt, QString& value) {
  return Application().Dialogs().InputQuery(caption, prompt, value);
}
