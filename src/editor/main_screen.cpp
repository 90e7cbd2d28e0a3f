#include "editor/main_screen.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "screen/frame_drawing.h"
#include "screen/prompt_rows.h"
#include "text/text.h"

namespace tarvo {
namespace {

struct Position {
  int row, column;
};

// Where each piece of the map area sits: entry 0 the current room, 1-6 the directions.
struct Layout {
  Position box, number, letter;
};

constexpr Layout LayoutTable[7] = {
    {{7, 14}, {8, 15}, {0, 0}},  {{2, 14}, {3, 15}, {2, 13}}, {{12, 14}, {13, 15}, {12, 21}},
    {{7, 4}, {8, 5}, {7, 3}},    {{7, 24}, {8, 25}, {7, 31}}, {{2, 24}, {3, 25}, {2, 31}},
    {{12, 4}, {13, 5}, {12, 3}},
};

struct Arrows {
  Position out;
  char outGlyph;
  Position back;
  char backGlyph;
};

constexpr DirectionTable<Arrows> ArrowTable = {{
    {{5, 18}, '^', {6, 18}, 'v'},
    {{11, 18}, 'v', {10, 18}, '^'},
    {{9, 11}, '<', {9, 13}, '>'},
    {{9, 23}, '>', {9, 21}, '<'},
    {{5, 22}, '^', {5, 24}, 'v'},
    {{13, 11}, 'v', {11, 11}, '^'},
}};

// The diagonal paths of Up and Down, cell by cell.
constexpr Position UpPath[3] = {{7, 21}, {6, 22}, {5, 23}};
constexpr Position DownPath[3] = {{12, 11}, {11, 12}, {10, 13}};

constexpr DirectionTable<const char*> PanelLabels = {
    {"North", "South", "West ", "East ", "Up   ", "Down "}};
constexpr int PanelColumn = 34;
constexpr int PanelWidth = 46;

void writeAt(Console& con, Position at, std::string_view text) {
  setCursor(con, at.row, at.column);
  writeText(con, text);
}

void writeCharAt(Console& con, Position at, char ch) {
  setCursor(con, at.row, at.column);
  writeChar(con, static_cast<std::uint8_t>(ch));
}

void blanksAt(Console& con, Position at, int n) {
  setCursor(con, at.row, at.column);
  writeBlanks(con, n);
}

void blankLinkPath(Console& con, Direction d) {
  switch (d) {
    case Direction::North:
      for (int r = 4; r <= 7; ++r) writeCharAt(con, {r, 17}, ' ');
      break;
    case Direction::South:
      for (int r = 9; r <= 12; ++r) writeCharAt(con, {r, 17}, ' ');
      break;
    case Direction::West: blanksAt(con, {8, 10}, 6); break;
    case Direction::East: blanksAt(con, {8, 20}, 5); break;
    case Direction::Up:
      for (Position p : UpPath) writeCharAt(con, p, ' ');
      break;
    case Direction::Down:
      for (Position p : DownPath) writeCharAt(con, p, ' ');
      break;
  }
}

void drawLinkPath(Console& con, Direction d) {
  switch (d) {
    case Direction::North: drawVLine(con, 4, 17, 3, 1); break;
    case Direction::South: drawVLine(con, 9, 17, 3, 1); break;
    case Direction::West: drawHLine(con, 8, 10, 6, 1); break;
    case Direction::East: drawHLine(con, 8, 20, 5, 1); break;
    case Direction::Up:
      for (Position p : UpPath) writeCharAt(con, p, '/');
      break;
    case Direction::Down:
      for (Position p : DownPath) writeCharAt(con, p, '/');
      break;
  }
}

// A panel row: a blank, as much of the description as fits before the frame, blanks to the
// end of the row.
// A short text made in place: the room view writes several for every room it shows.
class ShortText {
 public:
  ShortText& add(std::string_view text) {
    const std::size_t n = std::min(text.size(), sizeof data_ - size_);
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), data_ + size_);
    size_ += n;
    return *this;
  }
  // Blanks up to width characters.
  ShortText& padTo(std::size_t width) {
    while (size_ < width && size_ < sizeof data_) data_[size_++] = ' ';
    return *this;
  }
  std::size_t size() const { return size_; }
  std::string_view view() const { return std::string_view(data_, size_); }

 private:
  char data_[64];  // only the first size_ are set
  std::size_t size_ = 0;
};

void writePanelRow(Console& con, int row, std::string_view description) {
  ShortText text;
  text.add(" ").add(description.substr(0, PanelTextWidth)).padTo(PanelWidth);
  writeAt(con, {row, PanelColumn}, text.view());
}

void blankPanelRow(Console& con, int row) { blanksAt(con, {row, PanelColumn}, PanelWidth); }

// Draws the neighbour in direction d when the room links there; returns whether it did.
bool drawNeighbour(Editor& ed, int room, Direction d) {
  Console& con = ed.console;
  const RoomTable& rooms = ed.rooms;
  const int n = rooms.link(room, d);
  if (!isRoomNumber(n)) return false;
  const Layout& at = LayoutTable[indexOf(d)];
  const Arrows& arrows = ArrowTable[d];
  setColour(con, ColourTable[indexOf(d)]);
  writeCharAt(con, arrows.out, arrows.outGlyph);
  const bool linksBack = rooms.link(n, opposite(d)) == room;
  writeCharAt(con, arrows.back, linksBack ? arrows.backGlyph : ' ');
  drawJoinedBox(con, at.box.row, at.box.column, 3, 7, 1);
  writeAt(con, at.number, "#" + numberText(n));
  drawLinkPath(con, d);
  return true;
}

void blankNeighbour(Console& con, Direction d) {
  const Layout& at = LayoutTable[indexOf(d)];
  setColour(con, NormalColour);
  for (int r = 0; r < 4; ++r) blanksAt(con, {at.box.row + r, at.box.column}, 7);
  writeCharAt(con, ArrowTable[d].out, ' ');
  writeCharAt(con, ArrowTable[d].back, ' ');
}

}  // namespace

void drawMainFrame(Editor& ed) {
  Console& con = ed.console;
  drawBox(con, 1, 1, 25, 80, 2);
  drawHLine(con, 16, 1, 80, 2);
  drawVLine(con, 1, 32, 15, 1);
  drawHLine(con, 22, 1, 80, 1);
}

void drawDirectionLetters(Editor& ed) {
  Console& con = ed.console;
  for (Direction d : AllDirections) {
    setColour(con, ColourTable[indexOf(d)]);
    writeCharAt(con, LayoutTable[indexOf(d)].letter, letterOf(d));
  }
  setColour(con, NormalColour);
}

void drawTitleBar(Editor& ed) {
  Console& con = ed.console;
  setColour(con, NormalColour);
  drawHLine(con, 1, 2, screenColumns(con) - 2, 2);
  setColour(con, PromptColour);
  // The bar keeps its blanks and brackets and shortens a long title: 77 characters centred
  // still start in column 2, inside the frame.
  // A map another Tarvo holds says so after the title, in the same colours.
  constexpr std::size_t BarWidth = 77;
  const std::string mark = ed.readOnly ? " (read-only)" : "";
  const std::size_t decoration = 5 + mark.size();
  std::string name = ed.state.mapName.substr(0, BarWidth - decoration);
  std::size_t titleRoom = BarWidth - decoration - name.size();
  std::string text = name + " [" + ed.state.mapTitle.substr(0, titleRoom) + "]" + mark;
  writeCentred(con, 1, text, true, false);
  setColour(con, NormalColour);
}

namespace {

ViewShape shapeOf(const RoomTable& rooms, int room) {
  ViewShape shape;
  if (!isRoomNumber(room)) return shape;
  for (char letter : rooms.exits[room]) {
    const std::optional<Direction> d = directionOfLetter(letter);
    if (!d || shape.shown[*d]) continue;
    const int n = rooms.link(room, *d);
    if (!isRoomNumber(n)) continue;
    shape.shown[*d] = true;
    shape.linksBack[*d] = rooms.link(n, opposite(*d)) == room;
  }
  return shape;
}

// Where the changing text of a panel row starts: after "Current Room [Room ", after a label's
// "North [Room ", after a description's leading blank.
constexpr int CurrentNumberColumn = PanelColumn + 19;
constexpr int LabelNumberColumn = PanelColumn + 12;
constexpr int DescriptionColumn = PanelColumn + 1;

TARVO_KEY_PATH PanelText panelText(const std::string& description) {
  PanelText text;
  text.fill(' ');
  const std::string_view shown = std::string_view(description).substr(0, PanelTextWidth);
  std::copy(shown.begin(), shown.end(), text.begin());
  return text;
}

constexpr std::size_t WordSize = 8;
static_assert(sizeof(PanelText) % WordSize == 0 && sizeof(PanelText) > PanelTextWidth);

// Where two texts differ in the eight characters at `at`: the bits of the characters that
// differ, the first character lowest whatever the machine's order.
std::uint64_t difference(const PanelText& a, const PanelText& b, std::size_t at) {
  std::uint64_t x, y;
  std::memcpy(&x, a.data() + at, WordSize);
  std::memcpy(&y, b.data() + at, WordSize);
  if constexpr (std::endian::native == std::endian::big) return __builtin_bswap64(x ^ y);
  return x ^ y;
}

// A description row over the one the view left there: only the stretch from the first
// character that differs to the last is written.
TARVO_KEY_PATH void rewriteDescription(Console& con, int row, PanelText& shown,
                                       const PanelText& text) {
  std::size_t first = 0;
  std::uint64_t bits = 0;
  for (; first < text.size(); first += WordSize) {
    if ((bits = difference(shown, text, first)) != 0) break;
  }
  if (first == text.size()) return;
  first += static_cast<std::size_t>(std::countr_zero(bits)) / 8;
  std::size_t end = text.size() - WordSize;
  while ((bits = difference(shown, text, end)) == 0) end -= WordSize;
  end += static_cast<std::size_t>(63 - std::countl_zero(bits)) / 8 + 1;
  writeAt(con, {row, DescriptionColumn + static_cast<int>(first)},
          std::string_view(text.data() + first, end - first));
  shown = text;
}

// A room's number as the view writes it over another's: the digits, then "]" where a label
// has it, then blanks to the width of the widest, so that no digit of the other stays.
struct NumberCells {
  char digits[3];
  int length;
  std::string_view box() const { return std::string_view(digits, 3); }
};

constexpr auto NumberTable = [] {
  std::array<NumberCells, MaxRooms + 1> table{};
  for (int n = 0; n <= MaxRooms; ++n) {
    NumberCells& cells = table[static_cast<std::size_t>(n)];
    cells.length = n >= 100 ? 3 : n >= 10 ? 2 : 1;
    for (char& c : cells.digits) c = ' ';
    for (int i = cells.length - 1, rest = n; i >= 0; --i, rest /= 10) {
      cells.digits[i] = static_cast<char>('0' + rest % 10);
    }
  }
  return table;
}();

// The number after "[Room " and the "]" that closes it.
class LabelCells {
 public:
  explicit LabelCells(const NumberCells& number) {
    std::copy(number.digits, number.digits + 3, text_);
    text_[3] = ' ';
    text_[number.length] = ']';
  }
  std::string_view view() const { return std::string_view(text_, 4); }

 private:
  char text_[4];
};

// The digits of a box's number, over those it shows ("# " and the blanks after stay); the
// cursor is left after them, as writing "#" and the number leaves it.
void rewriteBoxNumber(Console& con, Position at, const NumberCells& number) {
  writeAt(con, {at.row, at.column + 2}, number.box());
  setCursor(con, at.row, at.column + 2 + number.length);
}

// The numbers and texts of a room whose view has the shape the screen shows already. A label
// has room for the widest number and its "]" before the blanks it was drawn with end.
void rewriteRoomTexts(Editor& ed, int room, const ViewShape& shape) {
  Console& con = ed.console;
  RoomViewMemo& memo = ed.roomView;
  const RoomTable& rooms = ed.rooms;
  for (Direction d : AllDirections) {
    if (!shape.shown[d]) continue;
    const int n = rooms.link(room, d);
    const NumberCells& number = NumberTable[static_cast<std::size_t>(n)];
    const int entry = indexOf(d);
    setColour(con, ColourTable[entry]);
    rewriteBoxNumber(con, LayoutTable[entry].number, number);
    writeAt(con, {2 * entry + 2, LabelNumberColumn}, LabelCells(number).view());
    rewriteDescription(con, 2 * entry + 3, memo.descriptions[entry],
                       panelText(rooms.description[n]));
  }
  setColour(con, ColourTable[0]);
  const NumberCells& number = NumberTable[static_cast<std::size_t>(room)];
  writeAt(con, {2, CurrentNumberColumn}, LabelCells(number).view());
  // The blanks after the number reach one further for each digit more.
  const int rowEnd = CurrentNumberColumn + number.length + 1 + 15;
  if (rowEnd > memo.currentRowEnd) {
    blanksAt(con, {2, memo.currentRowEnd}, rowEnd - memo.currentRowEnd);
    memo.currentRowEnd = rowEnd;
  }
  rewriteDescription(con, 3, memo.descriptions[0], panelText(rooms.description[room]));
  rewriteBoxNumber(con, LayoutTable[0].number, number);
  setColour(con, NormalColour);
}

// Out of line: the arrows between rooms of one shape, most of a walk, pass it by and find
// the rest of the room view on fewer lines.
TARVO_KEY_PATH [[gnu::noinline]] void drawRoomView(Editor& ed, int room) {
  Console& con = ed.console;
  RoomViewMemo& memo = ed.roomView;
  const RoomTable& rooms = ed.rooms;
  for (Direction d : AllDirections) blankLinkPath(con, d);

  DirectionTable<bool> shown;
  bool isRoom = isRoomNumber(room);
  if (isRoom) {
    for (char letter : rooms.exits[room]) {
      const std::optional<Direction> d = directionOfLetter(letter);
      if (d && !shown[*d]) shown[*d] = drawNeighbour(ed, room, *d);
    }
    for (Direction d : AllDirections) {
      if (!shown[d]) blankNeighbour(con, d);
    }
    setColour(con, ColourTable[0]);
    writeAt(con, {2, PanelColumn}, "Current Room [Room ");
    writeText(con, bareNumber(room));
    writeChar(con, ']');
    writeBlanks(con, 15);
    memo.currentRowEnd = con.col;
    writePanelRow(con, 3, rooms.description[room]);
    memo.descriptions[0] = panelText(rooms.description[room]);
  }

  for (Direction d : AllDirections) {
    const int labelRow = 2 * indexOf(d) + 2;
    setColour(con, ColourTable[indexOf(d)]);
    writeAt(con, {labelRow, PanelColumn}, PanelLabels[d]);
    writeBlanks(con, 15);
    const int n = isRoom ? rooms.link(room, d) : 0;
    if (shown[d]) {
      writeAt(con, {labelRow, 39}, " [Room ");
      writeText(con, bareNumber(n));
      writeChar(con, ']');
      writePanelRow(con, labelRow + 1, rooms.description[n]);
      memo.descriptions[indexOf(d)] = panelText(rooms.description[n]);
    } else {
      blankPanelRow(con, labelRow + 1);
    }
  }

  if (isRoom) {
    setColour(con, ColourTable[0]);
    drawJoinedBox(con, 7, 14, 3, 7, 2);
    writeAt(con, {8, 15}, "#" + numberText(room));
  }
  setColour(con, NormalColour);
}

}  // namespace

TARVO_KEY_PATH void showRoomView(Editor& ed, int room) {
  Console& con = ed.console;
  RoomViewMemo& memo = ed.roomView;
  const ViewShape shape = shapeOf(ed.rooms, room);
  const bool sameShape =
      memo.valid && memo.fg == con.fg && memo.bg == con.bg && memo.shape == shape;
  memo.fg = con.fg;
  memo.bg = con.bg;
  if (isRoomNumber(room) && sameShape && !con.watch.touched) {
    rewriteRoomTexts(ed, room, shape);
  } else {
    drawRoomView(ed, room);
  }
  memo.shape = shape;
  // Room 0 leaves the current room's box and texts as they were: nothing to build on.
  memo.valid = isRoomNumber(room);
  // From here on the area shows what the view drew, until something else writes there.
  con.watch = {RoomViewFirstRow, RoomViewLastRow, RoomViewFirstColumn, RoomViewLastColumn, false};
}

void drawCommandMenu(Editor& ed) {
  static constexpr const char* Menu[4] = {
      "[G] Goto Room Number   [L] Search Descriptions      [T] Change Title",
      "[A] Add a Room         [C] Add Connection/Path      [N] Make New Map",
      "[D] Delete a Room      [R] Remove Connection/Path   [O] Open/Load Map",
      "[S] Save Map           [E] Edit Description         [Q/Esc] Quit to DOS",
  };
  Console& con = ed.console;
  clearMenuArea(con);
  setColour(con, PromptColour);
  for (int i = 0; i < 4; ++i) {
    setCursor(con, 17 + i, 2);
    writeLine(con, Menu[i]);
  }
  setCursor(con, 21, 2);
  writeLine(con, "Use Cursor Keys, PgUp and End to move to a room.");
  setColour(con, NormalColour);
}

void drawBanner(Editor& ed) {
  writeCentred(ed.console, 25, std::string("Tarvo, Version ") + VersionText, true, false);
}

void redrawMainScreen(Editor& ed) {
  Console& con = ed.console;
  setColours(con, NormalColour, 0);
  clearScreen(con);
  drawMainFrame(ed);
  drawBanner(ed);
  drawTitleBar(ed);
  drawDirectionLetters(ed);
  showRoomView(ed, ed.state.currentRoom);
  drawCommandMenu(ed);
}

}  // namespace tarvo
