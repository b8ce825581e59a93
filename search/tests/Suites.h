#pragma once
// The window's test suites, run one after another by TestMain.cpp in one QApplication.
int RunFrameTests(int argc, char** argv);
int RunSearchTests(int argc, char** argv);
int RunCriteriaTests(int argc, char** argv);
int RunDataGridTests(int argc, char** argv);
int RunTimingsTests(int argc, char** argv);
