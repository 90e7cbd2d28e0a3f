#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "model/editor_state.h"

namespace tarvo {

// The rooms of one level laid out on a grid, breadth first from the selected room over the
// North, South, West and East links, each room in use placed once. x grows to the east, y to
// the south; the selected room stands at 0, 0.
struct GridPlace {
  int room = 0;
  int x = 0;
  int y = 0;
};

struct MapLayout {
  int selected = 0;
  std::vector<GridPlace> places;  // in the order they were placed, the selected room first
  int minX = 0, maxX = 0, minY = 0, maxY = 0;

  // The place of a room, or null when it is not on the grid.
  const GridPlace* find(int room) const;
  // The room at a place of the grid, or 0.
  int roomAt(int x, int y) const;
};

// Lays out the level around selected, which is placed even when it is not in use; a room
// that is not a room number lays out nothing. Only rooms in use from 1 to the room count are
// placed from links; links to any others, and links whose cell is taken, are left to stubs.
MapLayout layOutMap(const MapModel& map, int selected);

// What a cell of the sheet is, so that the editor and tarvo-map can colour it.
enum class SheetRole : std::uint8_t {
  Blank,
  Room,      // a room's number
  Selected,  // the selected room's number and its mark
  Error,     // the ! of a room with a finding that is an error
  Warning,   // the * of a room with warnings only
  Level,     // the mark of a room with an Up or a Down link
  TwoWay,    // a line between neighbours that link each other
  OneWay,    // a line between neighbours, one of which has no link back
  Stub,      // a link that leads off the grid, with the room it leads to
  BadStub,   // a link to a room outside the table, not in use or above the room count
};

struct SheetCell {
  std::uint8_t character = ' ';  // code page 437
  SheetRole role = SheetRole::Blank;
  bool operator==(const SheetCell&) const = default;
};

// Each room takes a cell of the sheet, SheetCellWidth columns by SheetCellHeight rows: its
// number, right-aligned in the columns 1-3 of the upper row with the finding's mark just
// before it, the level mark in column 4, its East link in columns 5-6; the lower row carries
// its South link in column 3. So 11 rooms across and 6 down fit in 80 by 24.
constexpr int SheetCellWidth = 7;
constexpr int SheetCellHeight = 2;

// How one link of a room on the sheet is shown.
enum class LinkShown : std::uint8_t {
  Line,    // a line to the neighbour on the grid, which is the room the link names
  Stub,    // an arrowhead with the number of the room it names
  Hidden,  // no room was left around the room for its stub
};

struct SheetLink {
  int room = 0;
  int direction = 0;  // 1-4
  int target = 0;
  LinkShown shown = LinkShown::Line;
};

struct SheetRoom {
  int room = 0;
  int column = 0;  // of the room's cell on the sheet, from 0
  int row = 0;
  // Error or Warning when the map check finds fault with the room, else Blank.
  SheetRole finding = SheetRole::Blank;
};

struct MapSheet {
  int width = 0;
  int height = 0;
  int selected = 0;
  std::vector<SheetCell> cells;  // row by row
  std::vector<SheetRoom> rooms;  // in the order of the layout
  // Every North, South, West and East link of the rooms on the sheet.
  std::vector<SheetLink> links;

  // Blank outside the sheet.
  SheetCell at(int column, int row) const;
  // The room's cell, or null when it is not on the sheet.
  const SheetRoom* find(int room) const;
};

// The sheet of a layout: a blank cell on every side of the grid leaves room for the stubs of
// the rooms at its edges.
MapSheet drawMapSheet(const MapModel& map, const MapLayout& layout);

// The selection moved to another room of the sheet, nothing laid out anew: only the number
// cells of the two rooms change. False, changing nothing, when the room is not on the sheet.
bool moveSelection(MapSheet& sheet, int room);

// The part of the sheet that a screen shows. Rooms are never cut: the left column is the
// last one of a room's East link, the top row a row of South links, so that the rooms at
// the edges show the links that lead to them. A window may start before the sheet or end
// after it: at() reads blanks there.
struct SheetWindow {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// A window of the size given with the selected room as near its middle as whole rooms allow.
SheetWindow centredWindow(const MapSheet& sheet, int width, int height);
// The window moved by as few rooms as it takes to show the selected room's number.
SheetWindow keepSelectedInView(const MapSheet& sheet, SheetWindow window);

// The part of the sheet that is drawn on: the blank rows and columns around it left out.
// Empty (right <= left) for a sheet without a room.
struct SheetArea {
  int left = 0;
  int top = 0;
  int right = 0;  // one past the last column and row
  int bottom = 0;
};
SheetArea drawnArea(const MapSheet& sheet);
// The end of a row without its blanks at the end, but never before left.
int rowEnd(const MapSheet& sheet, int row, int left);

// The drawn area as UTF-8 text, one line per row without the blanks at its end.
std::string sheetText(const MapSheet& sheet);
// A line for each link crowded out of the sheet, so that a text tells every link of its rooms:
// "not drawn: room 3 West to room 4".
std::string crowdedLinksText(const MapSheet& sheet);

}  // namespace tarvo
