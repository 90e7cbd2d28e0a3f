#pragma once

#include "editor/editor.h"

namespace tarvo {

// The [?] and F1 command: every key of the main loop and of line input on one screen; any key
// puts the main screen back exactly as it was.
void KeyHelp(Editor& ed);

}  // namespace tarvo
