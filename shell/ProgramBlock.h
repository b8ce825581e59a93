#pragma once
// The program block both programs share: the application, the main window, the message loop.
#include <QApplication>
#include <memory>

#include "Application.h"
#include "EventBridge.h"
#include "ExitSignals.h"

template <class Form>
int RunProgram(int argc, char** argv) {
  QApplication app(argc, argv);
  Application();  // the application object exists before the window
  std::unique_ptr<Form> form;
  // SIGTERM and SIGHUP close the window as File > Exit does, with nobody asked.
  TExitSignals exitSignals([&] {
    if (form) form->CloseUnattended();
  });
  RunHandler([&] {
    form = std::make_unique<Form>();
    form->show();
  });
  if (!form) return 1;
  return app.exec();
}
