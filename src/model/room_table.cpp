#include "model/room_table.h"

namespace tarvo {

TARVO_KEY_PATH bool isRoomNumber(int room) { return room >= 1 && room <= MaxRooms; }

TARVO_KEY_PATH bool inExits(const RoomTable& rooms, int room, Direction d) {
  return rooms.exits[room].find(letterOf(d)) != std::string::npos;
}

TARVO_KEY_PATH int exitTarget(const RoomTable& rooms, int room, Direction d) {
  if (!isRoomNumber(room) || !inExits(rooms, room, d)) return 0;
  const int there = rooms.link(room, d);
  return isRoomNumber(there) ? there : 0;
}

void linkRooms(RoomTable& rooms, int from, Direction d, int to) {
  if (!isRoomNumber(from)) return;
  rooms.link(from, d) = static_cast<std::int16_t>(to);
  if (!inExits(rooms, from, d)) rooms.exits[from] += letterOf(d);
}

void unlinkRooms(RoomTable& rooms, int from, Direction d) {
  if (!isRoomNumber(from)) return;
  rooms.link(from, d) = 0;
  rebuildExits(rooms, from);
}

void rebuildExits(RoomTable& rooms, int room) {
  if (!isRoomNumber(room)) return;
  rooms.exits[room].clear();
  for (Direction d : AllDirections) {
    if (rooms.link(room, d) != 0) rooms.exits[room] += letterOf(d);
  }
}

void clearRoom(RoomTable& rooms, int room) {
  if (!isRoomNumber(room)) return;
  rooms.description[room].clear();
  rooms.exits[room].clear();
  for (Direction d : AllDirections) rooms.link(room, d) = 0;
}

void clearRooms(RoomTable& rooms, int first, int last) {
  for (int r = first; r <= last; ++r) clearRoom(rooms, r);
}

bool roomInUse(const RoomTable& rooms, int room) {
  return isRoomNumber(room) && !rooms.description[room].empty();
}

bool roomFree(const RoomTable& rooms, int room) {
  if (!isRoomNumber(room) || !rooms.description[room].empty()) return false;
  for (Direction d : AllDirections) {
    if (rooms.link(room, d) != 0) return false;
  }
  return true;
}

bool hasFreeLink(const RoomTable& rooms, int room) {
  if (room < 0 || room > MaxRooms) return false;
  for (Direction d : AllDirections) {
    if (rooms.link(room, d) == 0) return true;
  }
  return false;
}

}  // namespace tarvo
