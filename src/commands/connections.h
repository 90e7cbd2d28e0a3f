#pragma once
#include <string>

#include "commands/command_dialogue.h"
#include "editor/editor.h"

namespace tarvo {

void AddConnection(Editor& ed);
void RemoveConnection(Editor& ed);
// The same dialogues for the room given, shown again as the caller shows it.
void addConnectionAt(Editor& ed, const RoomOnScreen& at);
void removeConnectionAt(Editor& ed, const RoomOnScreen& at);

}  // namespace tarvo
