#pragma once
#include <string>

#include "editor/editor.h"

namespace tarvo {

void AddRoom(Editor& ed);

// The room the automatic search hands out: the first free room that no link leads to, other
// than except; 0 when there is none.
int emptyRoomNumber(const RoomTable& rooms, int except = 0);
// "Enter Room Description:" with the line read on the message row; Up brings back the
// description of the room like, the room the user stands in.
std::string askRoomDescription(Editor& ed, int like);
// The new room cleared and described, the room count raised to hold it, and linked from the
// room from that way: the change "Add Room N". The link back is the caller's to offer.
void addLinkedRoom(Editor& ed, int from, Direction d, int room, const std::string& description);

}  // namespace tarvo
