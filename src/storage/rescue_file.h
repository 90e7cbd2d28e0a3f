#pragma once
#include <optional>
#include <string>

#include "model/editor_state.h"

namespace tarvo {

// Writes the map in memory to a new rescue file beside the map, never replacing a file
// that is there; the name written, or nothing when no rescue file could be made.
std::optional<std::string> writeRescueFile(const MapModel& map);

// On SIGHUP and SIGTERM: when there are unsaved changes, writes the rescue file.
// Nothing is shown; the terminal is about to be restored.
void writeRescueOnHangup(const MapModel& map);

}  // namespace tarvo
