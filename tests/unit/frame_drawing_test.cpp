/*
 * Draws lines, boxes and the main frame on a test console and compares cells with code page 437
 * character codes. Plain lines overwrite what they meet, while joined boxes merge with the glyph
 * already in an edge cell, so the order of drawing decides the result. Each test starts with its
 * own TestEditor, so glyphs left by one cannot join with another's.
 */
#include "screen/frame_drawing.h"

#include <gtest/gtest.h>

#include "editor/main_screen.h"
#include "test_editor.h"

namespace tarvo {
namespace {

using testing::TestEditor;

// The family names the side the tee's arm points to: Up with 205 drawn on 179 gives 207, a double
// line with a single arm upwards. A parallel line or a glyph that is no plain line gives drawn
// back, as 196 on 'x' stays 196.
struct JunctionCase {
  Branch family;
  std::uint8_t drawn, existing, expected;
};

// The sixteen tees, each from both sides, and the cases that stay plain.
const JunctionCase Junctions[] = {
    {Branch::Left, 196, 179, 180},  {Branch::Left, 196, 186, 182},  {Branch::Left, 205, 179, 181},
    {Branch::Left, 205, 186, 185},  {Branch::Left, 179, 196, 180},  {Branch::Left, 186, 196, 182},
    {Branch::Left, 179, 205, 181},  {Branch::Left, 186, 205, 185},  {Branch::Right, 196, 179, 195},
    {Branch::Right, 196, 186, 199}, {Branch::Right, 205, 179, 198}, {Branch::Right, 205, 186, 204},
    {Branch::Right, 179, 196, 195}, {Branch::Right, 186, 196, 199}, {Branch::Right, 179, 205, 198},
    {Branch::Right, 186, 205, 204}, {Branch::Up, 196, 179, 193},    {Branch::Up, 196, 186, 208},
    {Branch::Up, 205, 179, 207},    {Branch::Up, 205, 186, 202},    {Branch::Up, 186, 196, 208},
    {Branch::Up, 179, 205, 207},    {Branch::Down, 196, 179, 194},  {Branch::Down, 196, 186, 210},
    {Branch::Down, 205, 179, 209},  {Branch::Down, 205, 186, 203},  {Branch::Down, 179, 196, 194},
    {Branch::Down, 186, 205, 203},  {Branch::Left, 196, 196, 196},  {Branch::Up, 205, 196, 205},
    {Branch::Down, 179, 186, 179},  {Branch::Right, 196, 'x', 196}, {Branch::Left, 179, 218, 179},
    {Branch::Up, 196, 193, 196},    {Branch::Down, 186, 32, 186},
};

TEST(FrameDrawing, PickJunctionReadsTheCellUnderTheCursor) {
  for (const JunctionCase& c : Junctions) {
    TestEditor t;
    setCursor(t.con(), 5, 5);
    writeText(t.con(), std::string(1, static_cast<char>(c.existing)));
    // pickJunction is given no position and writing has moved the cursor on, so it must go back
    // first.
    setCursor(t.con(), 5, 5);
    EXPECT_EQ(pickJunction(t.con(), c.family, c.drawn), c.expected)
        << "family " << static_cast<int>(c.family) << " drawn " << int(c.drawn) << " on "
        << int(c.existing);
    EXPECT_EQ(charAt(t.con(), 5, 5), c.existing);  // nothing written
  }
}

TEST(FrameDrawing, MainFrameJoinsItsLines) {
  TestEditor t;
  drawMainFrame(t.ed);
  struct Cell {
    int row, column;
    std::uint8_t ch;
  } cells[] = {{1, 1, 201},   {1, 80, 187},  {25, 1, 200},  {25, 80, 188}, {16, 1, 204},
               {16, 80, 185}, {1, 32, 209},  {2, 32, 179},  {15, 32, 179}, {16, 32, 207},
               {22, 1, 199},  {22, 80, 182}, {16, 2, 205},  {22, 40, 196}, {10, 1, 186},
               {10, 80, 186}, {1, 2, 205},   {25, 40, 205}, {10, 40, 32}};
  for (const Cell& c : cells) {
    EXPECT_EQ(charAt(t.con(), c.row, c.column), c.ch) << c.row << "," << c.column;
  }
}

TEST(FrameDrawing, TitleBarLineWipesTheDividerJunction) {
  TestEditor t;
  drawMainFrame(t.ed);
  // 78 cells from column 2 end at column 79, short of both corners. The tee 209 at column 32 turns
  // into a plain 205.
  drawHLine(t.con(), 1, 2, 78, 2);
  for (int c = 2; c <= 79; ++c) ASSERT_EQ(charAt(t.con(), 1, c), 205) << c;
  EXPECT_EQ(charAt(t.con(), 1, 1), 201);
}

TEST(FrameDrawing, CrossingLinesAndNeighbouringCells) {
  TestEditor t;
  // A vertical length counts steps, so 6 from row 2 reaches row 8; a horizontal one counts cells,
  // so 10 from column 5 ends at column 14.
  drawVLine(t.con(), 2, 10, 6, 1);
  drawHLine(t.con(), 4, 5, 10, 1);
  EXPECT_EQ(charAt(t.con(), 4, 10), 196);  // a crossing cuts the vertical line

  TestEditor below;
  drawVLine(below.con(), 2, 10, 2, 1);  // ends on row 4
  drawJoinedBox(below.con(), 5, 8, 3, 5, 1);
  EXPECT_EQ(charAt(below.con(), 5, 10), 196);  // only the edge cell itself is joined
}

TEST(FrameDrawing, JoinedBoxEdges) {
  TestEditor t;
  setCursor(t.con(), 3, 12);
  writeText(t.con(), "\xb3");  // │ in the top edge
  setCursor(t.con(), 4, 10);
  writeText(t.con(), "\xc4");  // ─ in the left edge
  // The box covers rows 3 to 5 and columns 10 to 16, so both glyphs lie in its edges, clear of the
  // corners.
  drawJoinedBox(t.con(), 3, 10, 3, 7, 2);
  EXPECT_EQ(charAt(t.con(), 3, 12), 207);
  EXPECT_EQ(charAt(t.con(), 4, 10), 182);
  EXPECT_EQ(charAt(t.con(), 3, 10), 201);

  TestEditor single;
  setCursor(single.con(), 4, 16);
  writeText(single.con(), "\xcd");  // ═ in the right edge
  drawJoinedBox(single.con(), 3, 10, 3, 7, 1);
  EXPECT_EQ(charAt(single.con(), 4, 16), 198);
}

TEST(FrameDrawing, SmallSizesAndStyles) {
  TestEditor t;
  drawHLine(t.con(), 2, 5, 2, 1);
  EXPECT_EQ(t.row(2, 4, 7), " \xc4\xc4 ");
  drawVLine(t.con(), 5, 5, 1, 1);
  EXPECT_EQ(charAt(t.con(), 5, 5), 179);
  EXPECT_EQ(charAt(t.con(), 6, 5), 179);
  EXPECT_EQ(charAt(t.con(), 7, 5), 32);
  // A height of 2 leaves two corner rows and no sides between them.
  drawBox(t.con(), 10, 10, 2, 4, 1);
  EXPECT_EQ(t.row(10, 10, 13), "\xda\xc4\xc4\xbf");
  EXPECT_EQ(t.row(11, 10, 13), "\xc0\xc4\xc4\xd9");
  // Styles 0 and 3 draw the same double lines as 2.
  for (int style : {0, 2, 3}) {
    TestEditor d;
    drawBox(d.con(), 1, 1, 3, 3, style);
    EXPECT_EQ(charAt(d.con(), 1, 1), 201) << style;
    EXPECT_EQ(charAt(d.con(), 2, 1), 186) << style;
  }
}

}  // namespace
}  // namespace tarvo
