#pragma once

#include "editor/editor.h"

namespace tarvo {

// Waits for a key and sets ed.commandKey (the key's own character, "" for an extended key)
// and ed.directionLetter ("N" ... "D", or ""). The main loop and every command that asks
// for a direction read their keys through it.
void readDirectionKey(Editor& ed);

}  // namespace tarvo
