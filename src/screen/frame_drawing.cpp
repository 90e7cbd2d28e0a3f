/*
 * Draws boxes and straight lines in code page 437 line characters, single or double, onto the
 * console's cells. All output goes through the console's cursor: each stroke sets it, then writes
 * characters that move it on. Joining calls first read the cell about to be overwritten and may
 * swap the drawn character for a tee, so what a line joins depends on what was drawn before it.
 */
#include "screen/frame_drawing.h"

#include <string>

namespace tarvo {
namespace {

struct LineSet {
  std::uint8_t horizontal, vertical, topLeft, topRight, bottomLeft, bottomRight;
};

constexpr LineSet Single{196, 179, 218, 191, 192, 217};
constexpr LineSet Double{205, 186, 201, 187, 200, 188};

const LineSet& lines(int style) { return style == 1 ? Single : Double; }

bool isHorizontal(std::uint8_t ch) { return ch == 196 || ch == 205; }
bool isVertical(std::uint8_t ch) { return ch == 179 || ch == 186; }

// Tees by family, then [horizontal double][vertical double].
constexpr std::uint8_t Tees[4][2][2] = {
    {{180, 182}, {181, 185}},  // left branch
    {{195, 199}, {198, 204}},  // right branch
    {{193, 208}, {207, 202}},  // up branch
    {{194, 210}, {209, 203}},  // down branch
};

void put(Console& con, std::uint8_t ch) { writeChar(con, ch); }

// Asks the junction for the cell under the cursor, then writes it.
void putJoined(Console& con, Branch family, std::uint8_t drawn) {
  put(con, pickJunction(con, family, drawn));
}

// Corners are written as they are even when Joined is set; only the edges ask for a junction. The
// inside is blanked, so the side tees branch outwards only.
template <bool Joined>
void box(Console& con, int row, int column, int height, int width, int style) {
  const LineSet& l = lines(style);
  auto edge = [&](Branch family, std::uint8_t drawn) {
    if constexpr (Joined) {
      putJoined(con, family, drawn);
    } else {
      (void)family;
      put(con, drawn);
    }
  };
  setCursor(con, row, column);
  put(con, l.topLeft);
  for (int i = 0; i < width - 2; ++i) edge(Branch::Up, l.horizontal);
  put(con, l.topRight);
  for (int i = 1; i <= height - 2; ++i) {
    setCursor(con, row + i, column);
    edge(Branch::Left, l.vertical);
    // Below width 2 the subtraction would go negative and the cast make it a huge length.
    if (width > 2) writeText(con, std::string(static_cast<std::size_t>(width - 2), ' '));
    edge(Branch::Right, l.vertical);
  }
  setCursor(con, row + height - 1, column);
  put(con, l.bottomLeft);
  for (int i = 0; i < width - 2; ++i) edge(Branch::Down, l.horizontal);
  put(con, l.bottomRight);
}

}  // namespace

// Only a plain horizontal meeting a plain vertical gives a tee; an existing corner or tee is
// simply replaced. The cursor is read through cursorRow and cursorColumn so that a pending wrap
// looks at the cell the write will reach.
std::uint8_t pickJunction(const Console& con, Branch family, std::uint8_t drawn) {
  std::uint8_t existing = charAt(con, cursorRow(con), cursorColumn(con));
  bool crossing = (isHorizontal(drawn) && isVertical(existing)) ||
                  (isVertical(drawn) && isHorizontal(existing));
  if (!crossing) return drawn;
  std::uint8_t horizontal = isHorizontal(drawn) ? drawn : existing;
  std::uint8_t vertical = isVertical(drawn) ? drawn : existing;
  // A single horizontal (196) drawn over a double vertical (186) with Left picks [0][0][1], which
  // is 182.
  return Tees[static_cast<int>(family)][horizontal == 205][vertical == 186];
}

void drawBox(Console& con, int row, int column, int height, int width, int style) {
  box<false>(con, row, column, height, width, style);
}

void drawJoinedBox(Console& con, int row, int column, int height, int width, int style) {
  box<true>(con, row, column, height, width, style);
}

// Only the two ends join; verticals crossed between them are overwritten. Length 5 from column 10
// ends at 14, while lengths below 2 still end at column + 1.
void drawHLine(Console& con, int row, int column, int length, int style) {
  const LineSet& l = lines(style);
  setCursor(con, row, column);
  putJoined(con, Branch::Right, l.horizontal);
  for (int i = 0; i < length - 2; ++i) put(con, l.horizontal);
  setCursor(con, row, length < 2 ? column + 1 : column + length - 1);
  putJoined(con, Branch::Left, l.horizontal);
}

// Here length counts the steps down, not the cells: from row 3, length 4 joins at rows 3 and 7,
// with plain cells at 4 to 6.
void drawVLine(Console& con, int row, int column, int length, int style) {
  const LineSet& l = lines(style);
  setCursor(con, row, column);
  putJoined(con, Branch::Down, l.vertical);
  for (int r = row + 1; r <= row + length - 1; ++r) {
    setCursor(con, r, column);
    put(con, l.vertical);
  }
  setCursor(con, row + length, column);
  putJoined(con, Branch::Up, l.vertical);
}

}  // namespace tarvo
