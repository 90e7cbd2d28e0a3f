#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "model/direction.h"
#include "screen/console.h"

namespace tarvo {

// The part of the main screen the room view draws on: rows 2-15 inside the frame.
inline constexpr int RoomViewFirstRow = 2;
inline constexpr int RoomViewLastRow = 15;
inline constexpr int RoomViewFirstColumn = 2;
inline constexpr int RoomViewLastColumn = 79;

// The shape of the room view of a room: which neighbours it shows, and whether each of them
// links back.
struct ViewShape {
  DirectionTable<bool> shown;
  DirectionTable<bool> linksBack;
  // Compared as bytes: the room view asks on every move.
  bool operator==(const ViewShape& other) const {
    return std::memcmp(this, &other, sizeof other) == 0;
  }
};
static_assert(std::has_unique_object_representations_v<ViewShape>);

// A description as the panel shows it: its first 45 characters, then blanks, in whole words
// so that two are compared eight characters at a time.
inline constexpr std::size_t PanelTextWidth = 45;
using PanelText = std::array<char, 48>;

// What the room view drew last: the shape of the drawing (which neighbours it showed, each
// linking back or not, in which colours it started) and the texts in its panel. While the
// shape stays and nothing else has changed a cell of the area (the console's watch), the next
// room needs only the cells of its numbers and texts that differ.
struct RoomViewMemo {
  bool valid = false;
  std::uint8_t fg = 0;
  std::uint8_t bg = 0;
  ViewShape shape;
  // By entry of the layout: 0 the current room, 1-6 the directions.
  PanelText descriptions[7] = {};
  // The column after the blanks that follow the current room's number.
  int currentRowEnd = 0;
};

}  // namespace tarvo
