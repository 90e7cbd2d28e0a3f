#pragma once

#include "editor/editor.h"

namespace tarvo {

// Thrown by the two ways the program ends (the exit screen, a fatal error) and caught
// only by main and by tests, which then restore the terminal.
struct ProgramEnd {
  int status = 0;
};

// The thank-you screen; ends the program by throwing ProgramEnd.
[[noreturn]] void showExitScreen(Editor& ed);

}  // namespace tarvo
