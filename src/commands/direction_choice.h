#pragma once
#include <functional>
#include <string>

#include "editor/editor.h"

namespace tarvo {

// Reads keys until one gives a direction that `usable` accepts, and returns its index; or
// until Q, which shows the abort text on the prompt row, waits for a key and returns 0. Every
// other key is ignored. Either way the key left in the command key matches no later command
// of the main loop's pass.
int chooseDirection(Editor& ed, const std::function<bool(int)>& usable,
                    const std::string& abortText);

// The direction's letter is in the room's exits string.
bool inExits(const Editor& ed, int room, int direction);

// The direction is free in the room: no link there and its letter not in the exits string.
bool directionFree(const Editor& ed, int room, int direction);

}  // namespace tarvo
