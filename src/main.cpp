// Quillmar's entry point: the start-up sequence, then the main window's event loop.
#include "mainwindow/ProgramMain.h"

int main(int argc, char* argv[]) { return qm::runProgram(argc, argv); }
