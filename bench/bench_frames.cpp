// Bytes sent to the terminal for typical frame changes, against the least any diff could
// send and against ncurses showing the same frames; then the time one frame takes to encode.
#define NCURSES_WIDECHAR 1
#include <benchmark/benchmark.h>
#include <curses.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/main_screen.h"
#include "screen/console.h"
#include "screen/frame_writer.h"
#include "screen/prompt_rows.h"
#include "text/cp437.h"

namespace tarvo {
namespace {

// ---- the frames

Editor& mainScreen() {
  static Editor ed;
  static bool drawn = false;
  if (!drawn) {
    clearScreen(ed.console);
    setColour(ed.console, NormalColour);
    drawMainFrame(ed);
    writeCentred(ed.console, 25, " Tarvo, Version 1.10, 02/03/93. ", false, false);
    ed.state.mapName = "CASTLE.MAP";
    ed.state.mapTitle = "The Castle";
    drawTitleBar(ed);
    drawDirectionLetters(ed);
    drawCommandMenu(ed);
    drawn = true;
  }
  return ed;
}

// A room view: boxes, link paths and a description panel in the direction colours.
void fakeRoomView(Console& con, int seed) {
  const int colours[7] = {15, 2, 14, 12, 3, 6, 9};
  for (int r = 2; r <= 15; ++r) {
    setCursor(con, r, 2);
    setColour(con, colours[(r + seed) % 7]);
    std::string left(30, ' ');
    for (int c = 0; c < 30; ++c) {
      if ((c + r + seed) % 9 < 5) left[static_cast<std::size_t>(c)] = static_cast<char>(196);
      if ((c * 3 + seed) % 11 == 0) left[static_cast<std::size_t>(c)] = static_cast<char>(179);
    }
    writeText(con, left);
    setCursor(con, r, 33);
    setColour(con, colours[(r + seed + 3) % 7]);
    std::string text = "Room " + std::to_string(seed * 7 + r) + ": a dusty corridor, north";
    text.resize(47, ' ');
    writeText(con, text);
  }
}

struct Scenario {
  std::string name;
  Frame from;  // unused for the first frame
  Frame to;
  bool first = false;
};

std::vector<Scenario> scenarios() {
  std::vector<Scenario> out;
  Editor& ed = mainScreen();
  Console& con = ed.console;
  Frame base = frameOf(con);
  out.push_back({"first frame (main screen)", base, base, true});

  fakeRoomView(con, 1);
  Frame room1 = frameOf(con);
  fakeRoomView(con, 2);
  Frame room2 = frameOf(con);
  out.push_back({"room view changed", room1, room2});

  showPrompt(con, "Enter the room number, or 0 to abort: ");
  Frame prompted = frameOf(con);
  out.push_back({"prompt written", room2, prompted});
  clearPromptRows(con);
  Frame cleared = frameOf(con);
  out.push_back({"prompt cleared", prompted, cleared});

  con.cells[23][5].ch = 'x';
  setCursor(con, 24, 7);
  out.push_back({"one key echoed", cleared, frameOf(con)});
  return out;
}

// ---- measures

int cupLength(int row, int col) {
  return static_cast<int>(("\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H").size());
}

bool blank(const Cell& c) { return c.ch == 32 || c.ch == 0; }

// A cell must be written when it looks different: another glyph, colour, or background
// (a blank has no visible foreground). The first frame starts from a screen cleared in black.
bool mustWrite(const Scenario& s, int r, int c) {
  const Cell& to = s.to.cells[r][c];
  Cell from = s.first ? Cell{32, 7, 0} : s.from.cells[r][c];
  return !(from == to || (blank(from) && blank(to) && from.bg == to.bg));
}

// The glyphs of the cells that must be written, one cursor address for the first of them in
// each row, and between two of them the cheaper of an address and rewriting the cells
// between (colours not counted). Erasing a row's tail can go below it.
long lowerBound(const Scenario& s) {
  long bytes = 0;
  for (int r = 0; r < ScreenRows; ++r) {
    int lastWritten = 0;  // column, 1-based; 0: none yet in this row
    for (int c = 1; c <= ScreenColumns; ++c) {
      if (!mustWrite(s, r, c - 1)) continue;
      if (lastWritten == 0) {
        bytes += cupLength(r + 1, c);
      } else if (c > lastWritten + 1) {
        long gap = 0;
        for (int g = lastWritten + 1; g < c; ++g) {
          gap += static_cast<long>(cp437Glyph(s.to.cells[r][g - 1].ch).size());
        }
        bytes += std::min<long>(gap, cupLength(r + 1, c));
      }
      bytes += static_cast<long>(cp437Glyph(s.to.cells[r][c - 1].ch).size());
      lastWritten = c;
    }
  }
  return bytes;
}

long ours(const Scenario& s) {
  FrameWriter w;
  if (s.first) return static_cast<long>(w.update(s.to).size());
  w.update(s.from);
  return static_cast<long>(w.update(s.to).size());
}

// ncurses on a file standing in for the terminal, TERM=xterm-256color, 80x25.
class Curses {
 public:
  Curses() {
    setenv("LINES", "25", 1);
    setenv("COLUMNS", "80", 1);
    out_ = std::tmpfile();
    in_ = std::fopen("/dev/null", "r");
    screen_ = newterm("xterm-256color", out_, in_);
    start_color();
    const int ansi[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                         COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
    for (int bg = 0; bg < 8; ++bg) {
      for (int fg = 0; fg < 16; ++fg) {
        init_pair(static_cast<short>(pair(fg, bg)), static_cast<short>((fg & 8) + ansi[fg & 7]),
                  static_cast<short>(ansi[bg]));
      }
    }
    fflush(out_);
  }
  ~Curses() {
    endwin();
    delscreen(screen_);
    std::fclose(out_);
    std::fclose(in_);
  }

  void forget() { clearok(curscr, TRUE); }

  // Bytes ncurses writes to bring the terminal to this frame.
  long show(const Frame& f) {
    for (int r = 0; r < ScreenRows; ++r) {
      for (int c = 0; c < ScreenColumns; ++c) {
        const Cell& cell = f.cells[r][c];
        std::string_view g = cp437Glyph(cell.ch);
        wchar_t wc[2] = {0, 0};
        std::mbstate_t st{};
        std::mbrtowc(&wc[0], g.data(), g.size(), &st);
        cchar_t cc;
        setcchar(&cc, wc, A_NORMAL, static_cast<short>(pair(cell.fg, cell.bg)), nullptr);
        mvwadd_wch(stdscr, r, c, &cc);
      }
    }
    wmove(stdscr, f.cursorRow - 1, f.cursorColumn - 1);
    fflush(out_);
    long before = std::ftell(out_);
    wnoutrefresh(stdscr);
    doupdate();
    fflush(out_);
    return std::ftell(out_) - before;
  }

 private:
  static int pair(int fg, int bg) { return 1 + fg + 16 * bg; }
  FILE* out_;
  FILE* in_;
  SCREEN* screen_;
};

void printByteFigures() {
  std::printf("Bytes per frame (TERM=xterm-256color, 80x25)\n");
  std::printf("%-28s %8s %8s %8s %10s %10s\n", "frame", "tarvo", "bound", "ncurses", "tarvo/bnd",
              "tarvo/nc");
  Curses curses;
  for (const Scenario& s : scenarios()) {
    long nc = 0;
    if (s.first) {
      curses.forget();
      nc = curses.show(s.to);
    } else {
      curses.show(s.from);
      nc = curses.show(s.to);
    }
    long t = ours(s);
    long b = lowerBound(s);
    std::printf("%-28s %8ld %8ld %8ld %10.2f %10.2f\n", s.name.c_str(), t, b, nc,
                static_cast<double>(t) / static_cast<double>(b),
                nc ? static_cast<double>(t) / static_cast<double>(nc) : 0.0);
  }
  std::printf("(tarvo counts include 16 bytes of synchronized-output brackets per frame)\n\n");
}

// ---- room moves: the frames the main loop shows walking a map, as the terminal device
// sends them (the damage the console marked) and as ncurses sends the same frames.

const char* const Words[] = {"lobby",  "hallway", "stair",    "closet",  "kitchen",
                             "pantry", "office",  "lounge",   "terrace", "garden",
                             "cellar", "attic",   "ballroom", "library"};

// 300 rooms in a line, each north of the one before, with descriptions of many lengths.
std::unique_ptr<Editor> longMotel() {
  auto ed = std::make_unique<Editor>();
  ed->state.mapName = "LONG.MAP";
  ed->state.mapTitle = "The Long Motel";
  ed->state.roomCount = MaxRooms;
  ed->state.currentRoom = 1;
  for (int i = 1; i <= MaxRooms; ++i) {
    std::string desc =
        "Room " + std::to_string(i) + ", the " + Words[i % 14] + " by the " + Words[i * 7 % 14];
    for (int q = 0; q < i % 5; ++q) desc += ", quiet";
    ed->rooms.description[i] = desc;
    if (i < MaxRooms) ed->rooms.link(i, Direction::North) = static_cast<std::int16_t>(i + 1);
    if (i > 1) ed->rooms.link(i, Direction::South) = static_cast<std::int16_t>(i - 1);
    rebuildExits(ed->rooms, i);
  }
  return ed;
}

void printMoveFigures() {
  constexpr int Moves = 120;
  auto ed = longMotel();
  Console& con = ed->console;
  redrawMainScreen(*ed);
  drawTitleBar(*ed);
  con.hideCursor = true;
  Frame frame;
  copyFrame(con, frame);
  FrameWriter writer;
  writer.update(frame);
  Curses curses;
  curses.forget();
  curses.show(frame);
  con.damage.clear();
  long ours = 0, theirs = 0;
  for (int i = 0; i < Moves; ++i) {
    // Up 60 rooms and back, as the main loop moves: the view, then the prompt rows cleared.
    const int room = i < Moves / 2 ? 2 + i : Moves + 1 - i;
    ed->state.currentRoom = static_cast<std::int16_t>(room);
    showRoomView(*ed, room);
    clearPromptRows(con);
    // As the terminal device does: the console's own cells, where they changed.
    ours += static_cast<long>(writer.write(viewOf(con), con.damage).size());
    con.damage.clear();
    copyFrame(con, frame);
    theirs += curses.show(frame);
  }
  std::printf("Bytes for %d room moves on the 300-room map, the same frames\n", Moves);
  std::printf("  tarvo %8ld   ncurses %8ld   tarvo/ncurses %.2f\n\n", ours, theirs,
              theirs ? static_cast<double>(ours) / static_cast<double>(theirs) : 0.0);
}

void BM_EncodeRoomViewChange(benchmark::State& state) {
  std::vector<Scenario> all = scenarios();
  const Scenario& s = all[1];
  FrameWriter w;
  bool flip = false;
  w.update(s.from);
  for (auto _ : state) {
    std::string out = w.update(flip ? s.from : s.to);
    benchmark::DoNotOptimize(out);
    flip = !flip;
  }
}
BENCHMARK(BM_EncodeRoomViewChange);

void BM_EncodeFullFrame(benchmark::State& state) {
  Frame f = frameOf(mainScreen().console);
  FrameWriter w;
  for (auto _ : state) {
    w.forget();
    std::string out = w.update(f);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_EncodeFullFrame);

}  // namespace
}  // namespace tarvo

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C.UTF-8");
  tarvo::printByteFigures();
  tarvo::printMoveFigures();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
