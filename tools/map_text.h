#pragma once
#include <string>

#include "model/editor_state.h"

namespace tarvo::tool {

// A text of the map in double quotes, each byte as its code page 437 glyph in UTF-8
// (control codes as their picture glyphs, byte 0 as a blank), so that nothing of it
// reaches a terminal as a control code.
std::string quotedMapText(const std::string& bytes);

// The canonical text form: the title, the room count, then one line for each room that
// holds anything: its number, its links by direction (N2 E5) and its description.
//   title "Tiny Inn"
//   room count 2
//   1 N2 "Front desk, lobby"
// The same map gives the same text whatever the file's line ends or exits strings.
std::string mapText(const MapModel& map);

}  // namespace tarvo::tool
