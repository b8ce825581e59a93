#pragma once
// Asking the desktop to open a document or web address.
#include <functional>

class QString;
class QWidget;

// Opens `file` (a web address) with the desktop's default handler. The result is ignored: a
// failure is not reported. `owner` is the window the request comes from; `verb` is "open".
void ShellExecuteW(QWidget* owner, const QString& verb, const QString& file);

// Replaces what ShellExecuteW does, so tests can see the requests instead of starting a browser.
// An empty handler restores the desktop's.
using ShellHandler = std::function<void(QWidget* owner, const QString& verb, const QString& file)>;
void SetShellHandler(ShellHandler handler);
