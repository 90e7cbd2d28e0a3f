#pragma once

#include "editor/editor.h"

namespace tarvo {

[[noreturn]] void runMainLoop(Editor& ed);
// One pass: read a key, move, offer it to the twelve command tests, clear the prompt rows.
void mainLoopPass(Editor& ed);

}  // namespace tarvo
