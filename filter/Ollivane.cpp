/*
 * Starts the program with TForm1 and returns RunProgram's result as exit code.
 */
#include "ProgramBlock.h"
#include "main.h"

int main(int argc, char** argv) { return RunProgram<TForm1>(argc, argv); }
