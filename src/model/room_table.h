#pragma once
#include <cstdint>
#include <string>

namespace tarvo {

constexpr int MaxRooms = 300;
constexpr int DefaultRoomCount = 30;
inline constexpr const char* DirectionLetters = "NSWEUD";
inline constexpr const char* OppositeLetters = "SNEWDU";

// Every room of the map: index 0 exists and is never written, so a lookup of room 0
// or direction 0 reads an empty description or a 0 link.
struct RoomTable {
  std::string description[MaxRooms + 1];
  std::string exits[MaxRooms + 1];
  std::int16_t links[MaxRooms + 1][7] = {};
};

// 1 to 6 for the upper-case letters of "NSWEUD", else 0.
int directionIndex(char letter);
int directionIndex(const std::string& letter);
char letterOfDirection(int direction);
char oppositeLetter(char letter);
int oppositeIndex(int direction);
// A link that names a room of the table; links from damaged files may not.
bool isRoomNumber(int room);
void rebuildExits(RoomTable& rooms, int room);
void clearRoom(RoomTable& rooms, int room);
void clearRooms(RoomTable& rooms, int first, int last);
bool roomInUse(const RoomTable& rooms, int room);
bool roomFree(const RoomTable& rooms, int room);
// True when any of the room's six links is 0.
bool hasFreeLink(const RoomTable& rooms, int room);

}  // namespace tarvo
