#include "tools/map_text.h"

#include <algorithm>

#include "model/room_table.h"
#include "text/cp437.h"

namespace tarvo::tool {

std::string quotedMapText(const std::string& bytes) {
  std::string out = "\"";
  for (char c : bytes) out += cp437Glyph(static_cast<std::uint8_t>(c));
  return out + "\"";
}

std::string mapText(const MapModel& map) {
  const RoomTable& rooms = map.rooms;
  std::string out = "title " + quotedMapText(map.state.mapTitle) + "\n";
  out += "room count " + std::to_string(map.state.roomCount) + "\n";
  const int last = std::clamp<int>(map.state.roomCount, 0, MaxRooms);
  for (int r = 1; r <= last; ++r) {
    if (roomFree(rooms, r)) continue;
    out += std::to_string(r);
    for (int d = 1; d <= 6; ++d) {
      if (rooms.links[r][d] != 0) {
        out += ' ';
        out += letterOfDirection(d);
        out += std::to_string(rooms.links[r][d]);
      }
    }
    out += " " + quotedMapText(rooms.description[r]) + "\n";
  }
  return out;
}

}  // namespace tarvo::tool
