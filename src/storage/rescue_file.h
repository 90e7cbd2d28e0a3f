#pragma once
#include <optional>
#include <string>

#include "core/editor.h"

namespace tarvo {

// The rescue name for attempt 0, 1, 2 ...: the map name with its extension replaced
// by ".SAV", then ".SAV1", ".SAV2" ...
std::string rescueName(const std::string& mapName, int attempt);

// Writes the map in memory to a new rescue file beside the map, never replacing a file
// that is there; the name written, or nothing when no rescue file could be made.
std::optional<std::string> writeRescueFile(Editor& ed);

// On the way out after a fatal error: when there are unsaved changes, writes the rescue
// file and adds a line naming it (or saying it failed) to the report on the screen.
void reportRescue(Editor& ed);

// On SIGHUP and SIGTERM: when there are unsaved changes, writes the rescue file.
// Nothing is shown; the terminal is about to be restored.
void writeRescueOnHangup(Editor& ed);

}  // namespace tarvo
