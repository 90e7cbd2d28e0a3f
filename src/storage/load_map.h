#pragma once
#include <string>

#include "core/editor.h"

namespace tarvo {

// name "" asks for it; atStartup turns a file that cannot be opened into the create-new dialog.
void loadMap(Editor& ed, const std::string& name, bool atStartup);
// The [O] command: loadMap with an empty name, then the room view and title bar redrawn.
void OpenLoadMap(Editor& ed);

}  // namespace tarvo
