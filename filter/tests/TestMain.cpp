#include <QApplication>
#include <QLocale>

#include "Application.h"
#include "Suites.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Application();
  // Dates are shown and read in the desktop's format: the suites run under a locale of their own.
  QLocale::setDefault(QLocale("en_US"));
  int failures = 0;
  for (auto* suite :
       {RunFrameTests, RunIndexSelectionTests, RunRangesTests, RunFiltersTests, RunTimingsTests})
    failures += suite(argc, argv);
  return failures == 0 ? 0 : 1;
}
