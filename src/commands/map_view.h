#pragma once

#include "editor/editor.h"

namespace tarvo {

// The [V] command: the map around the current room on a grid, the selected room's whole
// description, exits and findings below it. The direction keys follow the selected room's links,
// Home goes back to the room the view started from, G selects a room by number; A, C, R, E, U
// and Ctrl+Y build the map there as on the main screen, each change one step of undo. Enter
// makes the selected room the current room; Esc or Q puts the main screen back as it was.
void MapView(Editor& ed);

}  // namespace tarvo
