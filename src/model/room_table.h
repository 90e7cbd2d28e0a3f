#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace tarvo {

constexpr int MaxRooms = 300;
constexpr int DefaultRoomCount = 30;
inline constexpr const char* DirectionLetters = "NSWEUD";

// The six ways out of a room, numbered as the links of a room are: 1 to 6, in the order of
// the letters "NSWEUD", which is also the order of the exits string and of the map file.
enum class Direction : std::uint8_t { North = 1, South, West, East, Up, Down };

inline constexpr Direction AllDirections[] = {Direction::North, Direction::South, Direction::West,
                                              Direction::East,  Direction::Up,    Direction::Down};

constexpr int indexOf(Direction d) { return static_cast<int>(d); }
constexpr char letterOf(Direction d) { return DirectionLetters[indexOf(d) - 1]; }
// North and South, West and East, Up and Down.
constexpr Direction opposite(Direction d) {
  const int i = indexOf(d);
  return static_cast<Direction>(i % 2 == 1 ? i + 1 : i - 1);
}
// The direction of index 1 to 6; none for any other number.
constexpr std::optional<Direction> directionAt(int index) {
  if (index < 1 || index > 6) return std::nullopt;
  return static_cast<Direction>(index);
}
// The direction of an upper-case letter of "NSWEUD"; none for any other character.
constexpr std::optional<Direction> directionOfLetter(char letter) {
  for (Direction d : AllDirections) {
    if (letterOf(d) == letter) return d;
  }
  return std::nullopt;
}

// The same facts as numbers, for code that keeps a direction as its index (findings, files).
// 1 to 6 for the upper-case letters of "NSWEUD", else 0.
constexpr int directionIndex(char letter) {
  const std::optional<Direction> d = directionOfLetter(letter);
  return d ? indexOf(*d) : 0;
}
constexpr char letterOfDirection(int index) {
  const std::optional<Direction> d = directionAt(index);
  return d ? letterOf(*d) : '\0';
}
constexpr int oppositeIndex(int index) {
  const std::optional<Direction> d = directionAt(index);
  return d ? indexOf(opposite(*d)) : 0;
}

// Every room of the map: index 0 exists and is never written, so a lookup of room 0
// or direction 0 reads an empty description or a 0 link.
struct RoomTable {
  std::string description[MaxRooms + 1];
  std::string exits[MaxRooms + 1];
  std::int16_t links[MaxRooms + 1][7] = {};

  std::int16_t& link(int room, Direction d) { return links[room][indexOf(d)]; }
  std::int16_t link(int room, Direction d) const { return links[room][indexOf(d)]; }
};

// A link that names a room of the table; links from damaged files may not.
bool isRoomNumber(int room);
// The direction's letter stands in the room's exits string.
bool inExits(const RoomTable& rooms, int room, Direction d);
// The room a direction key leads to from room: through an exit whose link names a room of the
// table, else 0.
int exitTarget(const RoomTable& rooms, int room, Direction d);
// The link from one room towards another, its letter added to the exits string; and the link
// taken away again, the exits string rebuilt in direction order. Every link the editor makes
// or breaks goes through these two, so that the link and its letter never part.
void linkRooms(RoomTable& rooms, int from, Direction d, int to);
void unlinkRooms(RoomTable& rooms, int from, Direction d);
void rebuildExits(RoomTable& rooms, int room);
void clearRoom(RoomTable& rooms, int room);
void clearRooms(RoomTable& rooms, int first, int last);
bool roomInUse(const RoomTable& rooms, int room);
bool roomFree(const RoomTable& rooms, int room);
// True when any of the room's six links is 0.
bool hasFreeLink(const RoomTable& rooms, int room);

}  // namespace tarvo
