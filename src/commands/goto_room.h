#pragma once
#include <optional>

#include "editor/editor.h"

namespace tarvo {

void GotoRoom(Editor& ed);
// "Enter Room Number: [1 - 30] " and the room typed, when it is one from 1 to the room count.
std::optional<int> askGotoRoom(Editor& ed);

}  // namespace tarvo
