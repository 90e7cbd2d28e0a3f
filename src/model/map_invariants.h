#pragma once
#include <string>

#include "model/editor_state.h"

namespace tarvo {

// What every command leaves behind: the room count within 0..300, the current room within
// 0..room count, room 0 and direction 0 never written, each room's exits string naming exactly
// its non-zero links (once each, nothing else), and every room above the count empty.
// Returns "" when all hold, else a description of the first thing that does not.
std::string invariantViolation(const MapModel& map);

}  // namespace tarvo
