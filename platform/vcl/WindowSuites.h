#pragma once
// For tests: a window's test suites run one after another in one QApplication, as both programs'
// test executables do.
#include <initializer_list>

using TWindowSuite = int (*)(int argc, char** argv);

// Makes the QApplication and the application object, fixes the locale at en_US (dates and numbers
// are shown and read in the desktop's format, so the suites run under a locale of their own), runs
// each suite and returns 0 when none failed, else 1.
int RunWindowSuites(int argc, char** argv, std::initializer_list<TWindowSuite> suites);
