#pragma once

#include "editor/editor.h"

namespace tarvo {

[[noreturn]] void runMainLoop(Editor& ed);
// One pass: read a key, move, run the command of the key, clear the prompt rows.
void mainLoopPass(Editor& ed);

}  // namespace tarvo
