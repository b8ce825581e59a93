/*
 * Runs the three suites in turn and exits with 0 only if their results sum to zero.
 */
#include <QApplication>

#include "Application.h"
#include "Suites.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Application();
  int failures = 0;
  for (auto* suite : {RunFrameTests, RunSearchTests, RunCriteriaTests})
    failures += suite(argc, argv);
  return failures == 0 ? 0 : 1;
}
