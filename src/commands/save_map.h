#pragma once
#include <string>

#include "editor/editor.h"

namespace tarvo {

enum class SaveVariant { Save, SaveOnQuit, SaveFirst };

// Returns whether the map was written.
bool saveMap(Editor& ed, SaveVariant variant);
// Run by loadMap when the changed flag is set.
void saveFirstDialog(Editor& ed);
// The [S] command.
void SaveMap(Editor& ed);
// The [Q] and Esc command.
void QuitToDos(Editor& ed);

}  // namespace tarvo
