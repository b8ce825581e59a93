/*
 * Hands the suites to RunWindowSuites, whose result becomes the exit code.
 */
#include "Suites.h"
#include "WindowSuites.h"

int main(int argc, char** argv) {
  return RunWindowSuites(
      argc, argv,
      {RunFrameTests, RunIndexSelectionTests, RunRangesTests, RunFiltersTests, RunTimingsTests});
}
