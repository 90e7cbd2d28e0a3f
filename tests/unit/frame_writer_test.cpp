#include "screen/frame_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "text/cp437.h"

namespace tarvo {
namespace {

// A small terminal that understands exactly the sequences a frame may hold and fails on
// anything else, so a test can check what a frame does rather than how it spells it.
struct MiniTerminal {
  std::string glyph[ScreenRows][ScreenColumns];
  int fg[ScreenRows][ScreenColumns] = {};
  int bg[ScreenRows][ScreenColumns] = {};
  int row = 1, col = 1, penFg = 7, penBg = 0;
  bool cursorVisible = true;
  int rows = ScreenRows;  // a shorter terminal has no row to show the rest on

  static int pcOfSgr(int n) {
    static const int Pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return Pc[n % 10];
  }

  void clear() {
    for (int r = 0; r < ScreenRows; ++r) {
      for (int c = 0; c < ScreenColumns; ++c) {
        glyph[r][c] = " ";
        fg[r][c] = penFg;
        bg[r][c] = penBg;
      }
    }
  }

  MiniTerminal() { clear(); }
  explicit MiniTerminal(int terminalRows) : rows(terminalRows) { clear(); }

  void csi(const std::string& params, char final) {
    std::vector<int> n;
    std::size_t p = 0;
    bool privateMode = !params.empty() && params[0] == '?';
    std::string body = privateMode ? params.substr(1) : params;
    while (p <= body.size() && !body.empty()) {
      std::size_t q = body.find(';', p);
      n.push_back(std::stoi(body.substr(p, q - p)));
      if (q == std::string::npos) break;
      p = q + 1;
    }
    if (privateMode) {
      ASSERT_TRUE((final == 'h' || final == 'l') && n.size() == 1 && (n[0] == 2026 || n[0] == 25))
          << params;
      if (n[0] == 25) cursorVisible = final == 'h';
      return;
    }
    switch (final) {
      case 'H':
        row = n.size() > 0 ? n[0] : 1;
        col = n.size() > 1 ? n[1] : 1;
        break;
      case 'C': col += n.empty() ? 1 : n[0]; break;
      case 'X':
        ASSERT_EQ(n.size(), 1u);
        ASSERT_LE(col + n[0] - 1, ScreenColumns);
        for (int c = col; c < col + n[0]; ++c) {
          glyph[row - 1][c - 1] = " ";
          fg[row - 1][c - 1] = penFg;
          bg[row - 1][c - 1] = penBg;
        }
        break;
      case 'K':
        ASSERT_TRUE(n.empty());
        for (int c = col; c <= ScreenColumns; ++c) {
          glyph[row - 1][c - 1] = " ";
          fg[row - 1][c - 1] = penFg;
          bg[row - 1][c - 1] = penBg;
        }
        break;
      case 'J':
        ASSERT_EQ(n, std::vector<int>{2});
        clear();
        break;
      case 'm':
        for (int v : n) {
          if (v == 0) {
            penFg = 7;
            penBg = 0;
          } else if (v >= 30 && v <= 37) {
            penFg = pcOfSgr(v);
          } else if (v >= 90 && v <= 97) {
            penFg = 8 + pcOfSgr(v);
          } else if (v >= 40 && v <= 47) {
            penBg = pcOfSgr(v);
          } else {
            FAIL() << "SGR " << v;
          }
        }
        break;
      default: FAIL() << "sequence ending in " << final;
    }
    // Colours may change with the cursor in its pending wrap after column 80.
    const int lastColumn = final == 'm' ? ScreenColumns + 1 : ScreenColumns;
    ASSERT_TRUE(row >= 1 && row <= rows && col >= 1 && col <= lastColumn)
        << "row " << row << " col " << col;
  }

  void put(const std::string& g) {
    ASSERT_TRUE(col <= ScreenColumns) << "wrote past the last column";
    glyph[row - 1][col - 1] = g;
    fg[row - 1][col - 1] = penFg;
    bg[row - 1][col - 1] = penBg;
    ++col;
  }

  void feed(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b) {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[');
        std::size_t j = i + 2;
        while (j < bytes.size() && (bytes[j] < 0x40 || bytes[j] > 0x7e)) ++j;
        ASSERT_LT(j, bytes.size()) << "unfinished sequence";
        csi(bytes.substr(i + 2, j - i - 2), bytes[j]);
        i = j + 1;
        if (col > ScreenColumns + 1) FAIL();
        continue;
      }
      ASSERT_GE(b, 0x20) << "control byte " << int(b) << " outside a sequence";
      ASSERT_NE(b, 0x7f);
      std::size_t len = b < 0x80 ? 1 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
      put(bytes.substr(i, len));
      i += len;
    }
  }

  // Checks that the terminal shows the frame.
  void expectShows(const Frame& f) const {
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < ScreenColumns; ++c) {
        const Cell& cell = f.cells[r][c];
        ASSERT_EQ(glyph[r][c], cp437Glyph(cell.ch)) << "row " << r + 1 << " col " << c + 1;
        // A blank shows no foreground.
        if (glyph[r][c] != " ") {
          ASSERT_EQ(fg[r][c], cell.fg) << "row " << r + 1 << " col " << c + 1;
        }
        ASSERT_EQ(bg[r][c], cell.bg) << "row " << r + 1 << " col " << c + 1;
      }
    }
    ASSERT_EQ(cursorVisible, f.cursorVisible);
    if (!f.cursorVisible) return;  // a hidden cursor may be anywhere
    ASSERT_EQ(row, std::min(f.cursorRow, rows));
    ASSERT_EQ(col, f.cursorColumn);
  }
};

Frame blankFrame(int fg = 7) {
  Frame f;
  f.cells.fill(Cell{32, static_cast<std::uint8_t>(fg), 0});
  return f;
}

std::string framed(const std::string& body) { return SyncBegin + body + SyncEnd; }

TEST(FrameWriter, MapsThePcPaletteToSgr) {
  const int fg[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  const int bg[8] = {40, 44, 42, 46, 41, 45, 43, 47};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(sgrForeground(pc), fg[pc]) << pc;
  for (int pc = 0; pc < 8; ++pc) EXPECT_EQ(sgrBackground(pc), bg[pc]) << pc;
}

TEST(FrameWriter, FirstFrameClearsAndWritesEverything) {
  FrameWriter w;
  Frame f = blankFrame(11);
  std::string out = w.update(f);
  ASSERT_EQ(out.rfind(SyncBegin, 0), 0u);
  ASSERT_EQ(out.substr(out.size() - std::string(SyncEnd).size()), SyncEnd);
  EXPECT_NE(out.find("\x1b[H\x1b[2J"), std::string::npos);
  MiniTerminal t;
  t.fg[0][0] = 3;  // whatever the terminal showed before
  t.feed(out);
  t.expectShows(f);
  EXPECT_LT(out.size(), 100u) << "blanks on black come from the clear";

  for (int c = 0; c < ScreenColumns; ++c) f.cells[0][c].ch = static_cast<std::uint8_t>(205);
  w.forget();
  out = w.update(f);
  t.feed(out);
  t.expectShows(f);
  EXPECT_EQ(out.find("\x1b[96m"), out.rfind("\x1b[96m")) << "colours set once for a row";
  EXPECT_EQ(out.find("\x1b[H\x1b[2J"), out.rfind("\x1b[H\x1b[2J"));
}

TEST(FrameWriter, WritesOnlyWhatChanged) {
  FrameWriter w;
  Frame f = blankFrame();
  w.update(f);
  EXPECT_EQ(w.update(f), "") << "nothing changed, nothing written";

  f.cells[9][39].ch = 'A';
  EXPECT_EQ(w.update(f), framed("\x1b[10;40H\x1b[37mA\x1b[H"));

  f.cells[9][39].fg = 14;  // same character, new colour
  EXPECT_EQ(w.update(f), framed("\x1b[10;40H\x1b[93mA\x1b[H"));

  f.cells[9][39].ch = 32;
  f.cells[9][40].fg = 3;  // a blank in another colour looks the same
  EXPECT_EQ(w.update(f), framed("\x1b[10;40H \x1b[H"));

  for (int c = 10; c < 20; ++c) f.cells[9][c].ch = '-';
  w.update(f);
  for (int c = 10; c < 20; ++c) f.cells[9][c].ch = ' ';
  EXPECT_EQ(w.update(f), framed("\x1b[10;11H\x1b[K\x1b[H")) << "blank to the end of the row";

  for (int c = 10; c < 20; ++c) f.cells[9][c].ch = '-';
  f.cells[9][79].ch = '|';
  w.update(f);
  for (int c = 10; c < 20; ++c) f.cells[9][c].ch = ' ';
  EXPECT_EQ(w.update(f), framed("\x1b[10;11H\x1b[10X\x1b[H")) << "a run of blanks erased";

  f.cursorRow = 23;
  f.cursorColumn = 2;
  EXPECT_EQ(w.update(f), framed("\x1b[23;2H")) << "a cursor move alone";
}

TEST(FrameWriter, ChoosesTheCheapestMove) {
  FrameWriter w;
  Frame f = blankFrame();
  for (int c = 0; c < 10; ++c) f.cells[4][c].ch = static_cast<std::uint8_t>('a' + c);
  w.update(f);
  f.cursorRow = 5;
  f.cursorColumn = 11;

  // Adjacent cells: one address. A short unchanged gap in the same colours is rewritten.
  f.cells[4][0].ch = 'X';
  f.cells[4][1].ch = 'Y';
  f.cells[4][4].ch = 'Z';
  EXPECT_EQ(w.update(f), framed("\x1b[5HXYcdZ\x1b[5;11H"));

  // A long gap is jumped over, forward on the same row.
  f.cells[4][0].ch = 'a';
  f.cells[4][60].ch = 'Q';
  std::string out = w.update(f);
  EXPECT_EQ(out, framed("\x1b[5Ha\x1b[59CQ\x1b[5;11H"));

  // A gap in other colours cannot be rewritten without colour changes: move over it.
  f.cells[4][2].fg = 12;
  w.update(f);  // leaves the terminal writing in colour 12
  f.cells[4][1].ch = '1';
  f.cells[4][3].ch = '2';
  EXPECT_EQ(w.update(f), framed("\x1b[5;2H\x1b[37m1\x1b[C2\x1b[5;11H"));
}

TEST(FrameWriter, ReaddressesAfterTheLastColumn) {
  FrameWriter w;
  Frame f = blankFrame();
  w.update(f);
  f.cells[2][79].ch = 'E';
  f.cells[3][0].ch = 'S';
  EXPECT_EQ(w.update(f), framed("\x1b[3;80H\x1b[37mE\x1b[4HS\x1b[H"));
}

// A code set with shift states can make a glyph longer than the writer keeps in place: it
// goes out whole, between the glyphs of a run, and counts whole when a gap is weighed.
TEST(FrameWriter, WritesALongGlyphWhole) {
  TerminalCaps caps;
  caps.glyphs['x'] = "\x1b$B!!\x1b(B";
  FrameWriter w(caps);
  Frame f = blankFrame();
  w.update(f);
  for (int c = 0; c < 4; ++c) f.cells[4][c].ch = "axbx"[c];
  EXPECT_EQ(w.update(f), framed("\x1b[5H\x1b[37ma\x1b$B!!\x1b(Bb\x1b$B!!\x1b(B\x1b[H"));
  // Moving past the unchanged x is cheaper than writing it again.
  f.cells[4][0].ch = 'A';
  f.cells[4][2].ch = 'B';
  EXPECT_EQ(w.update(f), framed("\x1b[5HA\x1b[CB\x1b[H"));
}

TEST(FrameWriter, ShowsAndHidesTheCursorOnlyWhenThatChanges) {
  FrameWriter w;
  Frame f = blankFrame();
  f.cursorVisible = false;
  std::string first = w.update(f);
  EXPECT_EQ(first.rfind(std::string(SyncBegin) + "\x1b[?25l", 0), 0u)
      << "hidden before anything is drawn";
  EXPECT_EQ(w.update(f), "");
  f.cursorVisible = true;
  EXPECT_EQ(w.update(f), framed("\x1b[?25h"));
  EXPECT_EQ(w.update(f), "");

  // After a repaint the terminal's own setting is not known: it is given again.
  f.cells[0][0].ch = 'A';
  f.cursorRow = 23;
  w.update(f);
  w.forget();
  MiniTerminal t;
  t.cursorVisible = false;
  t.feed(w.update(f));
  t.expectShows(f);
  f.cursorVisible = false;
  f.cursorRow = 1;
  EXPECT_EQ(w.update(f), framed("\x1b[?25l")) << "a hidden cursor is not moved";
}

// A hidden cursor stays where the last cell written left it, and cells written next to it
// need no move; shown again, it is put in its place. After column 80 its place is unknown.
TEST(FrameWriter, AHiddenCursorStaysWhereTheCellsLeftIt) {
  FrameWriter w;
  Frame f = blankFrame();
  f.cursorVisible = false;
  f.cursorRow = 24;
  f.cursorColumn = 77;
  w.update(f);
  f.cells[4][9].ch = 'A';
  EXPECT_EQ(w.update(f), framed("\x1b[5;10H\x1b[37mA"));
  f.cells[4][10].ch = 'B';
  EXPECT_EQ(w.update(f), framed("B")) << "right after the A";
  f.cells[6][79].ch = 'E';
  EXPECT_EQ(w.update(f), framed("\x1b[7;80HE"));
  f.cells[7][0].ch = 'S';
  EXPECT_EQ(w.update(f), framed("\x1b[8HS")) << "after column 80 the cell is addressed";
  f.cursorVisible = true;
  EXPECT_EQ(w.update(f), framed("\x1b[24;77H\x1b[?25h"));
}

// A terminal of 24 rows shows rows 1 to 24; nothing may address row 25, which it does not have
// (a move there would land on row 24 and overwrite it).
TEST(FrameWriter, ShorterTerminalGetsTheTopRowsOnly) {
  FrameWriter w;
  Frame f = blankFrame();
  for (int r = 0; r < ScreenRows; ++r) {
    for (int c = 0; c < ScreenColumns; ++c) f.cells[r][c].ch = static_cast<std::uint8_t>('A' + r);
  }
  f.cursorRow = 25;
  f.cursorColumn = 40;
  MiniTerminal shorter(ScreenRows - 1);
  shorter.feed(w.update(f, ScreenRows - 1));
  shorter.expectShows(f);

  for (int c = 0; c < ScreenColumns; ++c) f.cells[24][c].ch = '=';
  EXPECT_EQ(w.update(f, ScreenRows - 1), "") << "a change on row 25 only is not shown";
  f.cells[23][0].ch = '-';
  f.cells[24][1].ch = '-';
  std::string out = w.update(f, ScreenRows - 1);
  EXPECT_EQ(out, framed("\x1b[24H-\x1b[24;40H"));
  shorter.feed(out);
  shorter.expectShows(f);

  // Grown back to 25 rows: everything is written again, row 25 as it is now.
  MiniTerminal whole;
  out = w.update(f, ScreenRows);
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
  whole.feed(out);
  whole.expectShows(f);
}

// A view larger than the terminal it is shown on (the terminal has just shrunk) is cut to the
// terminal's rows and columns, nothing written past its edges; the main screen that follows it
// is written whole.
TEST(FrameWriter, ALargerFrameIsCutToTheTerminalAndTheNextSizeRepaints) {
  FrameWriter w;
  Frame large;
  large.cells = CellGrid(40, 120);
  for (int r = 0; r < 40; ++r) {
    for (int c = 0; c < 120; ++c) {
      large.cells[r][c] = Cell{static_cast<std::uint8_t>('a' + (r + c) % 26), 7, 0};
    }
  }
  large.cursorRow = 40;
  large.cursorColumn = 120;
  MiniTerminal small;
  small.feed(w.update(large, ScreenRows, ScreenColumns));
  Frame topLeft = blankFrame();
  for (int r = 0; r < ScreenRows; ++r) {
    for (int c = 0; c < ScreenColumns; ++c) topLeft.cells[r][c] = large.cells[r][c];
  }
  topLeft.cursorRow = ScreenRows;
  topLeft.cursorColumn = ScreenColumns;
  small.expectShows(topLeft);
  // A change beyond the terminal's edges writes nothing.
  large.cells[30][100].ch = '#';
  large.cells[3][90].ch = '#';
  EXPECT_EQ(w.update(large, ScreenRows, ScreenColumns), "");

  Frame main = blankFrame();
  main.cells[0][0].ch = 'M';
  main.cells[24][79].ch = 'Z';
  const std::string out = w.update(main);
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
  small.feed(out);
  small.expectShows(main);
}

TEST(FrameWriter, NoDataByteReachesTheTerminalAsAControl) {
  for (int code = 0; code < 256; ++code) {
    std::string_view g = cp437Glyph(static_cast<std::uint8_t>(code));
    ASSERT_FALSE(g.empty()) << code;
    auto b = static_cast<unsigned char>(g[0]);
    EXPECT_TRUE(b >= 0x20 && b != 0x7f) << "code " << code;
    if (b == 0xc2) {
      EXPECT_GE(static_cast<unsigned char>(g[1]), 0xa0) << "C1 control for code " << code;
    }
  }
  FrameWriter w;
  Frame f = blankFrame();
  for (int i = 0; i < 256; ++i) {
    f.cells[i / 80][i % 80] = Cell{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i % 16),
                                   static_cast<std::uint8_t>(i / 16 % 8)};
  }
  MiniTerminal t;
  t.feed(w.update(f));  // fails on any control byte outside an escape sequence
  t.expectShows(f);
}

TEST(FrameWriter, RandomChangesAlwaysLeaveTheTerminalShowingTheFrame) {
  std::mt19937 rng(1993);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  FrameWriter w;
  MiniTerminal t;
  Frame f = blankFrame(11);
  for (int step = 0; step < 300; ++step) {
    int changes = pick(4) == 0 ? 400 : pick(30);
    for (int i = 0; i < changes; ++i) {
      Cell& c = f.cells[pick(ScreenRows)][pick(ScreenColumns)];
      c.ch = static_cast<std::uint8_t>(pick(3) ? ' ' + pick(95) : pick(256));
      if (pick(3) == 0) c.fg = static_cast<std::uint8_t>(pick(16));
      if (pick(10) == 0) c.bg = static_cast<std::uint8_t>(pick(8));
    }
    f.cursorRow = 1 + pick(ScreenRows);
    f.cursorColumn = 1 + pick(ScreenColumns);
    if (pick(5) == 0) f.cursorVisible = !f.cursorVisible;
    if (step % 97 == 0) w.forget();
    std::string out = w.update(f);
    if (!out.empty()) {
      ASSERT_EQ(out.rfind(SyncBegin, 0), 0u);
      ASSERT_EQ(out.find(SyncBegin, 1), std::string::npos) << "one frame, one bracket";
    }
    t.feed(out);
    t.expectShows(f);
    if (HasFatalFailure()) return;
  }
}

// Told which spans may have changed, the writer looks only there and sends the bytes it
// sends when it compares every cell, whatever else is marked besides.
TEST(FrameWriter, DamageNarrowsTheLookNotTheBytes) {
  std::mt19937 rng(2026);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  FrameWriter whole, narrowed;
  MiniTerminal t;
  Frame f = blankFrame(11);
  int rows = ScreenRows;
  for (int step = 0; step < 3000; ++step) {
    Damage damage;
    int changes = pick(6) == 0 ? 300 : pick(20);
    for (int i = 0; i < changes; ++i) {
      const int r = pick(ScreenRows), c = pick(ScreenColumns);
      Cell& cell = f.cells[r][c];
      cell.ch = static_cast<std::uint8_t>(pick(3) ? ' ' + pick(95) : pick(256));
      if (pick(3) == 0) cell.fg = static_cast<std::uint8_t>(pick(16));
      if (pick(10) == 0) cell.bg = static_cast<std::uint8_t>(pick(8));
      damage.mark(r + 1, c + 1, c + 1);
    }
    // Marked but unchanged: a span wider than the change, a whole row.
    if (pick(2) == 0) damage.mark(1 + pick(ScreenRows), 1 + pick(40), 41 + pick(40));
    if (pick(4) == 0) damage.markRow(1 + pick(ScreenRows));
    f.cursorRow = 1 + pick(ScreenRows);
    f.cursorColumn = 1 + pick(ScreenColumns);
    if (pick(5) == 0) f.cursorVisible = !f.cursorVisible;
    if (step % 89 == 0) {
      whole.forget();
      narrowed.forget();
    }
    if (step % 211 == 0) rows = rows == ScreenRows ? ScreenRows - 1 : ScreenRows;
    const std::string expected = whole.update(f, rows);
    ASSERT_EQ(narrowed.update(f, damage, rows), expected) << "step " << step;
    t.feed(expected);
    if (rows == ScreenRows) t.expectShows(f);  // the shorter terminal leaves row 25 as it was
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace tarvo
