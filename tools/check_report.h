#pragma once
#include <string>
#include <vector>

#include "model/editor_state.h"
#include "model/map_check.h"

namespace tarvo::tool {

struct FileFinding {
  std::string file;
  long line = 1;  // of the room's record; the header is line 1
  Finding finding;
};

// "FILE:LINE: error: room N: text", as compilers say it, so that editors and CI services
// take the reader to the line; a finding about the header names no room.
std::string findingLine(const FileFinding& f);
// A JSON array, one object a finding: file, line, room, severity, kind, direction and target
// (for a finding about one link), text.
std::string findingsJson(const std::vector<FileFinding>& findings);

// "rooms in use: 10" and the like, one a line, and the same as one JSON object.
std::string statsText(const MapModel& map, const MapStats& stats);
std::string statsJson(const MapModel& map, const MapStats& stats);

}  // namespace tarvo::tool
