#pragma once
#include <cstdint>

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
  bool operator==(const ViewShape&) const = default;
};

// What the room view left in a row of its panel from the column where the row's changing text
// starts: that text up to inkEnd, then blanks in the row's colours up to paintEnd (both the
// column after the last).
struct PanelRowMemo {
  std::uint8_t inkEnd = 0;
  std::uint8_t paintEnd = 0;
};

// What the room view drew last: the shape of the drawing (which neighbours it showed, each
// linking back or not, in which colours it started) and how far its texts reached. While the
// shape stays and nothing else has changed a cell of the area (the console's watch), the next
// room needs only the cells of its numbers and texts that can differ.
struct RoomViewMemo {
  bool valid = false;
  std::uint8_t fg = 0;
  std::uint8_t bg = 0;
  ViewShape shape;
  PanelRowMemo panel[RoomViewLastRow - RoomViewFirstRow + 1];  // by row from the first
};

}  // namespace tarvo
