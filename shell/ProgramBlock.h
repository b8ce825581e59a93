#pragma once
// The program block both programs share: the command line, the application, the main window,
// the message loop.
#include <QApplication>
#include <QTimer>
#include <memory>

#include "Application.h"
#include "EventBridge.h"
#include "ExitSave.h"
#include "ExitSignals.h"
#include "FormFrame.h"

// -h or --help: prints the usage on standard output and returns true. Needs no display.
bool AnswerHelp(int argc, char** argv);
// The arguments Qt has left: a table named there becomes the main window's data file. A
// command line that makes no sense is reported on standard error with the usage; returns false.
bool TakeCommandLine(const QStringList& arguments);

template <class Form>
int RunProgram(int argc, char** argv) {
  if (AnswerHelp(argc, argv)) return 0;
  QApplication app(argc, argv);
  Application();  // the application object exists before the window
  if (!TakeCommandLine(QCoreApplication::arguments().mid(1))) return 2;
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
    form = std::make_unique<Form>();
    form->show();
  });
  if (!form) return 1;
  // Losing the display ends the process from inside Qt (exit), with no event to close by.
  const TSaveAtExit saveAtExit([&form] { form->CloseTableAtExit(); });
  if (stopAsked) QTimer::singleShot(0, form.get(), [&form] { form->CloseUnattended(); });
  return app.exec();
}
