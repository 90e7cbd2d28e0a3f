#include "commands/delete_room.h"

namespace tarvo {

void DeleteRoom(Editor&) {}

}  // namespace tarvo
