#pragma once
// The window's test suites, run one after another by TestMain.cpp in one QApplication.
int RunFrameTests(int argc, char** argv);
int RunIndexSelectionTests(int argc, char** argv);
int RunRangesTests(int argc, char** argv);
int RunFiltersTests(int argc, char** argv);
int RunTimingsTests(int argc, char** argv);
