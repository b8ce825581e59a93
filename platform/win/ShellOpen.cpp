/*
 * Routes each open request through one replaceable handler, which starts as the desktop's own.
 */
#include "ShellOpen.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>
#include <utility>

namespace {

void OpenWithDesktop(QWidget*, const QString&, const QString& file) {
  QDesktopServices::openUrl(QUrl(file));
}

ShellHandler& CurrentHandler() {
  static ShellHandler handler = OpenWithDesktop;
  return handler;
}

}  // namespace

void ShellExecuteW(QWidget* owner, const QString& verb, const QString& file) {
  CurrentHandler()(owner, verb, file);
}

void SetShellHandler(ShellHandler handler) {
  // Calling an empty std::function throws, so an empty handler becomes the desktop's.
  CurrentHandler() = handler ? std::move(handler) : ShellHandler(OpenWithDesktop);
}
