#pragma once
// The whole program from its command line to the end of its event loop: the application, the start-up sequence,
// the main window. `started` runs once the event loop has begun, with the main window shown (a measuring harness
// opens windows through the menus there, as a user would).
#include <functional>

namespace qm {

class QuillmarMainForm;

int runProgram(int argc, char* argv[], const std::function<void(QuillmarMainForm&)>& started = {});

}  // namespace qm
