#pragma once
// The program block both programs share: the application, the main window, the message loop.
#include <QApplication>
#include <memory>

#include "Application.h"
#include "EventBridge.h"

template <class Form>
int RunProgram(int argc, char** argv) {
  QApplication app(argc, argv);
  Application();  // the application object exists before the window
  std::unique_ptr<Form> form;
  RunHandler([&] {
    form = std::make_unique<Form>();
    form->show();
  });
  if (!form) return 1;
  return app.exec();
}
