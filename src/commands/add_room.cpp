#include "commands/add_room.h"

namespace tarvo {

void AddRoom(Editor&) {}

}  // namespace tarvo
