#pragma once
#include <string>
#include <vector>

#include "model/map_diff.h"
#include "model/map_merge.h"

namespace tarvo::tool {

// One change a line, in the map's own terms:
//   room 5: exit N to room 31 added
std::string changesText(const std::vector<MapChange>& changes);
// The same as a JSON array, one object a change, each with its kind ("title",
// "room-count", "room-added", "room-removed", "description", "exit-added",
// "exit-removed", "link-changed"), room, and what changed.
std::string changesJson(const std::vector<MapChange>& changes);

// "FILE:ROOM: conflict: FIELD: ours VALUE theirs VALUE", and why when it is not that both
// sides changed the field; FILE is ours, room 0 the header.
std::string conflictLine(const std::string& file, const MergeConflict& conflict);

}  // namespace tarvo::tool
