#include "model/room_table.h"

#include <cstring>

namespace tarvo {

int directionIndex(char letter) {
  if (letter == '\0') return 0;
  const char* at = std::strchr(DirectionLetters, letter);
  return at ? static_cast<int>(at - DirectionLetters) + 1 : 0;
}

int directionIndex(const std::string& letter) {
  return letter.size() == 1 ? directionIndex(letter[0]) : 0;
}

char letterOfDirection(int direction) {
  return direction >= 1 && direction <= 6 ? DirectionLetters[direction - 1] : '\0';
}

char oppositeLetter(char letter) {
  int d = directionIndex(letter);
  return d ? OppositeLetters[d - 1] : '\0';
}

int oppositeIndex(int direction) {
  return directionIndex(oppositeLetter(letterOfDirection(direction)));
}

bool isRoomNumber(int room) { return room >= 1 && room <= MaxRooms; }

void rebuildExits(RoomTable& rooms, int room) {
  if (!isRoomNumber(room)) return;
  rooms.exits[room].clear();
  for (int d = 1; d <= 6; ++d) {
    if (rooms.links[room][d] != 0) rooms.exits[room] += letterOfDirection(d);
  }
}

void clearRoom(RoomTable& rooms, int room) {
  if (!isRoomNumber(room)) return;
  rooms.description[room].clear();
  rooms.exits[room].clear();
  for (int d = 1; d <= 6; ++d) rooms.links[room][d] = 0;
}

void clearRooms(RoomTable& rooms, int first, int last) {
  for (int r = first; r <= last; ++r) clearRoom(rooms, r);
}

bool roomInUse(const RoomTable& rooms, int room) {
  return isRoomNumber(room) && !rooms.description[room].empty();
}

bool roomFree(const RoomTable& rooms, int room) {
  if (!isRoomNumber(room) || !rooms.description[room].empty()) return false;
  for (int d = 1; d <= 6; ++d) {
    if (rooms.links[room][d] != 0) return false;
  }
  return true;
}

bool hasFreeLink(const RoomTable& rooms, int room) {
  if (room < 0 || room > MaxRooms) return false;
  for (int d = 1; d <= 6; ++d) {
    if (rooms.links[room][d] == 0) return true;
  }
  return false;
}

}  // namespace tarvo
