#pragma once
#include <string>

#include "model/editor_state.h"

namespace tarvo::tool {

// The sheet of the map view laid out around room, as UTF-8 text; with colour, each role of
// the sheet in the terminal colour the editor gives it.
std::string gridText(const MapModel& map, int room, bool colour);

}  // namespace tarvo::tool
