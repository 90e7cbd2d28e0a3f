#pragma once
#include <ctime>
#include <optional>
#include <string>

#include "model/editor_state.h"

namespace tarvo {

// Writes the map in memory to a new rescue file, never replacing a file that is there:
// beside the map, or, where that folder cannot take it, in each of map.rescueFolders in
// turn. Only its owner may read it, and where the file system allows it, it has its name
// only once it is complete and synced. The name written, or nothing when no rescue file
// could be made anywhere.
std::optional<std::string> writeRescueFile(const MapModel& map);

// A rescue file found at start-up.
struct RescueFile {
  std::string path;
  std::time_t modified = 0;
};

// The newest rescue file beside the map named mapName, when it is newer than the map's file
// (or the map has none). One in the home folder or /tmp is not looked for: a map of the same
// name in another folder may have left it there.
std::optional<RescueFile> findNewerRescue(const std::string& mapName);

// Once the map opened from a rescue file is saved, that file has done its work.
void removeRescueFile(MapModel& map);

}  // namespace tarvo
