#pragma once
#include <string>
#include <vector>

#include "model/editor_state.h"
#include "model/map_check.h"

namespace tarvo::tool {

struct FileFinding {
  std::string file;
  Finding finding;
};

// "FILE:ROOM: error: text", the room 0 standing for the header line.
std::string findingLine(const FileFinding& f);
// A JSON array, one object a finding: file, room, severity, kind, direction and target
// (for a finding about one link), text.
std::string findingsJson(const std::vector<FileFinding>& findings);

// "rooms in use: 10" and the like, one a line, and the same as one JSON object.
std::string statsText(const MapModel& map, const MapStats& stats);
std::string statsJson(const MapModel& map, const MapStats& stats);

}  // namespace tarvo::tool
