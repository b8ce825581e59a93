/*
 * Runs every suite even after one fails, since the results are only added up and judged at the
 * end.
 */
#include "WindowSuites.h"

#include <QApplication>
#include <QLocale>

#include "Application.h"

int RunWindowSuites(int argc, char** argv, std::initializer_list<TWindowSuite> suites) {
  QApplication app(argc, argv);
  Application();
  QLocale::setDefault(QLocale("en_US"));
  int failures = 0;
  for (TWindowSuite suite : suites) failures += suite(argc, argv);
  return failures == 0 ? 0 : 1;
}
