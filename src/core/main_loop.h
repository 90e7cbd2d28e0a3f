#pragma once

#include "core/editor.h"

namespace tarvo {

// Waits for a key and sets ed.commandKey (the key's own character, "" for an extended key)
// and ed.directionLetter ("N" ... "D", or "").
void readDirectionKey(Editor& ed);
[[noreturn]] void runMainLoop(Editor& ed);
// One pass: read a key, move, offer it to the twelve command tests, clear the prompt rows.
void mainLoopPass(Editor& ed);

}  // namespace tarvo
