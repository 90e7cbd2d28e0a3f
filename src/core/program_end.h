#pragma once

namespace tarvo {

// Thrown by the two ways the program ends (the exit screen, a fatal error) and caught
// only by main and by tests, which then restore the terminal.
struct ProgramEnd {
  int status = 0;
};

}  // namespace tarvo
