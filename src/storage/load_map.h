#pragma once
#include <string>

#include "core/editor.h"

namespace tarvo {

// name "" asks for it; atStartup turns a file that cannot be opened into the create-new dialog.
void loadMap(Editor& ed, const std::string& name, bool atStartup);
// The [O] command: loadMap with an empty name, then the room view and title bar redrawn.
void OpenLoadMap(Editor& ed);

// The steps of loadMap that others reuse (the fuzzer, tests).
// Asks for a new motel under name; ends the program when the user declines or aborts.
void createNewMap(Editor& ed, const std::string& name);
// Exits rebuilt, the rooms above the room count emptied, room 1 current, menu drawn.
void finishLoad(Editor& ed);
// A map name as typed: ".MAP" appended when it has no point.
std::string withMapExtension(const std::string& name);

}  // namespace tarvo
