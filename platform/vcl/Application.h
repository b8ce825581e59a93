#pragma once
// The application object: the program's title, its executable, the dialogs every window uses
// and the application-wide exception handler.
#include <QString>
#include <exception>
#include <memory>

#include "Dialogs.h"

class TApplication {
 public:
  TApplication();  // installs TQtDialogs

  // The executable's file name without its folder, cut at its first '.', every character after
  // the first turned to lower case: "/opt/bin/TARNWICK.EXE" gives "Tarnwick". The caption of
  // every message box.
  QString Title() const;
  // Full path of the running executable, unless a test has set another.
  QString ExeName() const;
  void SetExeName(const QString& path);

  TDialogs& Dialogs() { return *dialogs_; }
  // Tests install a TRecordingDialogs here. A null pointer restores the Qt dialogs.
  void SetDialogs(std::unique_ptr<TDialogs> dialogs);

  // EAbort is dropped silently. Any other error is shown with ShowError(Title(), message), the
  // message getting a "." when its last character's code is above that of '.'. Never throws.
  void HandleException(const std::exception& error) noexcept;

 private:
  QString exeName_;  // empty: the running executable
  std::unique_ptr<TDialogs> dialogs_;
};

// The one application object.
TApplication& Application();

// The text the error box shows for a message: "." appended when the last character's code is
// above 46 ('.'); an empty message stays empty.
QString ErrorBoxText(const QString& message);
// The title rule of TApplication::Title applied to a path.
QString TitleFromExeName(const QString& path);

// Application().Dialogs().ShowMessage(Application().Title(), text)
void ShowMessage(const QString& text);
// Application().Dialogs().InputQuery(caption, prompt, value)
bool InputQuery(const QString& caption, const QString& prompt, QString& value);
