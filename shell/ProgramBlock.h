#pragma once
// The program block both programs share: the command line, the application, the main window,
// the message loop.
#include <QApplication>
#include <QTimer>
#include <memory>

#include "Application.h"
#include "CommandLine.h"
#include "EventBridge.h"
#include "ExitSave.h"
#include "ExitSignals.h"
#include "FormFrame.h"

// Reads the command line on a core application of its own, gone before the QApplication is
// made, so that --help and --version need no display. The usage or the version goes to standard
// output when asked for; a command line that makes no sense is reported on standard error, with the
// usage.
TCommandLine ReadCommandLine(int argc, char** argv);

// The application, made with GTK's own accessibility bridge held off. Qt's GTK platform theme
// (QT_QPA_PLATFORMTHEME=gtk3) starts GTK, whose bridge would register the program a second time
// with the desktop's accessibility registry, as an application without windows, beside the one
// Qt registers: a screen reader that takes the first finds nothing in it. The environment is
// given back as it was once the theme has started, for the programs started later (the browser).
std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv);

template <class Form>
int RunProgram(int argc, char** argv) {
  const TCommandLine line = ReadCommandLine(argc, argv);
  if (line.action == TCommandLine::Help || line.action == TCommandLine::Version) return 0;
  if (line.action == TCommandLine::Fail) return 2;
  const std::unique_ptr<QApplication> app = MakeApplication(argc, argv);
  QApplication::setApplicationVersion(ProgramVersion());
  Application();  // the application object exists before the window
  std::unique_ptr<Form> form;
  // SIGTERM, SIGHUP and SIGINT close the window as File > Exit does, with nobody asked. One that
  // comes while the window is still being made (its start-up notice up, say) dismisses the notice
  // and closes the window once the message loop runs.
  bool stopAsked = false;
  TExitSignals exitSignals([&] {
    if (form) {
      form->CloseUnattended();
      return;
    }
    stopAsked = true;
    TFormFrame::DismissOpenBox();
  });
  RunHandler([&] {
    form = std::make_unique<Form>(line.tablePath);
    // Boxes with no window to take it from carry the program's icon too.
    QApplication::setWindowIcon(form->windowIcon());
    form->show();
  });
  if (!form) return 1;
  // Losing the display ends the process from inside Qt (exit), with no event to close by.
  const TSaveAtExit saveAtExit([&form] { form->CloseTableAtExit(); });
  if (stopAsked) QTimer::singleShot(0, form.get(), [&form] { form->CloseUnattended(); });
  return app->exec();
}
