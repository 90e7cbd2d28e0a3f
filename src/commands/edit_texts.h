#pragma once

#include "commands/command_dialogue.h"
#include "editor/editor.h"

namespace tarvo {

void EditDescription(Editor& ed);
// The same for the room given, shown again as the caller shows it.
void editDescriptionAt(Editor& ed, const RoomOnScreen& at);
void ChangeTitle(Editor& ed);
// The map in memory erased for a new one of the size and title asked for; false when the user
// declined and the map is as it was.
bool MakeNewMap(Editor& ed);

}  // namespace tarvo
