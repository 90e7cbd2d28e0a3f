#pragma once
#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/device.h"
#include "screen/key.h"

namespace tarvo {

constexpr int ScreenRows = 25;
constexpr int ScreenColumns = 80;

struct Cell {
  std::uint8_t ch = 32;
  std::uint8_t fg = 7;
  std::uint8_t bg = 0;
  bool operator==(const Cell&) const = default;
};

// Cells start a page of their own: the 80x25 screen then lies on two pages, not three, and
// a frame reads fewer of them.
template <class T>
struct PageAligned {
  using value_type = T;
  static constexpr std::align_val_t Page{4096};
  PageAligned() = default;
  template <class U>
  PageAligned(const PageAligned<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), Page)); }
  void deallocate(T* p, std::size_t) { ::operator delete(p, Page); }
  friend bool operator==(const PageAligned&, const PageAligned&) { return true; }
};

// The cells of a screen, row by row; rows and columns count from 0 here. The main screen is
// 80x25; a view that takes the whole terminal is given more.
class CellGrid {
 public:
  CellGrid() : CellGrid(ScreenRows, ScreenColumns) {}
  CellGrid(int rows, int columns)
      : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns)) {}
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  Cell* operator[](int row) { return cells_.data() + static_cast<std::size_t>(row * columns_); }
  const Cell* operator[](int row) const {
    return cells_.data() + static_cast<std::size_t>(row * columns_);
  }
  void fill(Cell cell) { std::fill(cells_.begin(), cells_.end(), cell); }
  bool operator==(const CellGrid&) const = default;

 private:
  int rows_;
  int columns_;
  std::vector<Cell, PageAligned<Cell>> cells_;
};

// The largest screen a view takes, however large the terminal says it is.
constexpr int MaxScreenRows = 300;
constexpr int MaxScreenColumns = 600;

// The cells that may differ from the screen last shown, as one span of columns a row: the
// console marks every cell it changes, so that showing the screen looks at those alone.
struct Damage {
  // Columns from 1; a row whose first is past its last is as it was shown.
  std::vector<std::uint16_t> first;
  std::vector<std::uint16_t> last;
  int columns = ScreenColumns;
  // No row above top or below bottom is marked (top past bottom when none is): a frame after
  // a key, which changes a few rows, looks at those rows and no others.
  int top = 1;
  int bottom = 0;

  Damage() : Damage(ScreenRows, ScreenColumns) {}
  explicit Damage(int rows, int columnCount)
      : first(static_cast<std::size_t>(rows)),
        last(static_cast<std::size_t>(rows)),
        columns(columnCount),
        bottom(rows) {
    clear();
  }
  int rows() const { return static_cast<int>(first.size()); }
  // Only the rows marked are written: after each frame, on the key path, where a fill of all
  // would be a call into the C library and a page of its code.
  void clear() {
    const auto none = static_cast<std::uint16_t>(columns + 1);
    for (int r = top; r <= bottom; ++r) {
      first[static_cast<std::size_t>(r - 1)] = none;
      last[static_cast<std::size_t>(r - 1)] = 0;
    }
    top = rows() + 1;
    bottom = 0;
  }
  void mark(int row, int from, int to) {
    std::uint16_t& f = first[static_cast<std::size_t>(row - 1)];
    std::uint16_t& l = last[static_cast<std::size_t>(row - 1)];
    if (from < f) f = static_cast<std::uint16_t>(from);
    if (to > l) l = static_cast<std::uint16_t>(to);
    if (row < top) top = row;
    if (row > bottom) bottom = row;
  }
  void markRow(int row) { mark(row, 1, columns); }
  void markAll() {
    for (int r = 1; r <= rows(); ++r) markRow(r);
  }
  // The damage of a screen of another size is all of that screen.
  void add(const Damage& other) {
    if (other.rows() != rows() || other.columns != columns) {
      *this = Damage(other.rows(), other.columns);
      markAll();
      return;
    }
    for (int r = 1; r <= rows(); ++r) {
      if (other.marked(r)) {
        mark(r, other.first[static_cast<std::size_t>(r - 1)],
             other.last[static_cast<std::size_t>(r - 1)]);
      }
    }
  }
  bool marked(int row) const {
    return first[static_cast<std::size_t>(row - 1)] <= last[static_cast<std::size_t>(row - 1)];
  }
};

// What the screen shows: every cell, the colours and the cursor (with the pending wrap after
// column 80). A view that takes the whole screen keeps a copy and puts it back when it closes,
// so the screen returns exactly as it was.
struct ScreenImage {
  CellGrid cells;
  std::uint8_t fg = 7;
  std::uint8_t bg = 0;
  int row = 1;
  int col = 1;
  bool pendingWrap = false;
  bool operator==(const ScreenImage&) const = default;
};

// A rectangle of the screen (rows and columns from 1) whose owner wants to know whether a cell
// in it changed: it clears touched after drawing there, and every change in it sets touched.
// Empty at first, and touched, so that an owner that never looked redraws in full.
struct CellWatch {
  int top = 1, bottom = 0, left = 1, right = 0;
  bool touched = true;
  bool covers(int row, int from, int to) const {
    return row >= top && row <= bottom && to >= left && from <= right;
  }
};

// The text screen the whole program draws on, 80x25 but while a view takes a larger terminal, with
// its own copy of every cell, the cursor and the key queue.
struct Console : ScreenImage {
  KeyQueue keyQueue;
  int heldScanCode = -1;  // -1: none held
  long scrolls = 0;       // how often the text window has scrolled; line input follows it
  // Waiting for a command, which is one key: there is no place to show where typing goes.
  bool hideCursor = false;
  // The screen the program ends on is shown in the terminal's own colours, whatever the cells
  // say, so that the shell goes on in them.
  bool terminalColours = false;
  Device* device = nullptr;
  // What changed since the device last showed the screen; nextKey clears it once shown.
  Damage damage;
  CellWatch watch;
  // The two dialogue rows since they were last found blank: the watch hears any cell of
  // theirs that changes, so that a pass need not look at them again.
  CellWatch dialogueWatch;
};

ScreenImage saveScreen(const Console& con);
// Puts the screen back, its size with it.
void restoreScreen(Console& con, const ScreenImage& image);
// The screen made rows by columns (kept between 80x25 and the largest a view takes), blank, the
// cursor at the top left; the main screen is put back with restoreScreen.
void resizeScreen(Console& con, int rows, int columns);
inline int screenRows(const ScreenImage& s) { return s.cells.rows(); }
inline int screenColumns(const ScreenImage& s) { return s.cells.columns(); }

// Which keys a line input takes.
enum class LineKind {
  Plain,
  MapText,  // text stored in the map file, which has no escape for a double quote
};

constexpr int MaxLineLength = 255;

// The small calls that drawing makes for nearly every cell are defined here, where the
// compiler can put them in place.
// The text window ends one row above the foot of the screen: row 24 of the main screen.
inline int textWindowLastRow(const Console& con) { return screenRows(con) - 1; }
inline int clampRow(const Console& con, int row) { return std::clamp(row, 1, screenRows(con)); }
inline int clampColumn(const Console& con, int column) {
  return std::clamp(column, 1, screenColumns(con));
}

void clearScreen(Console& con);
inline void setCursor(Console& con, int row, int column) {
  con.row = clampRow(con, row);
  con.col = clampColumn(con, column);
  con.pendingWrap = false;
}
inline void setCursorColumn(Console& con, int column) {
  con.col = clampColumn(con, column);
  con.pendingWrap = false;
}
inline void setColour(Console& con, int foreground) {
  con.fg = static_cast<std::uint8_t>(foreground & 15);
}
inline void setColours(Console& con, int foreground, int background) {
  setColour(con, foreground);
  con.bg = static_cast<std::uint8_t>(background & 7);
}
void writeText(Console& con, std::string_view text);
// One character, as writeText would write a text of one.
void writeChar(Console& con, std::uint8_t ch);
// A text of n blanks, without making one.
void writeBlanks(Console& con, int n);
void writeLine(Console& con, std::string_view text);
void writeNumber(Console& con, int number);
void tabToZone(Console& con);
inline int cursorRow(const Console& con) {
  if (!con.pendingWrap) return con.row;
  return con.row >= textWindowLastRow(con) ? textWindowLastRow(con) : con.row + 1;
}
inline int cursorColumn(const Console& con) { return con.pendingWrap ? 1 : con.col; }
inline const Cell& cellAt(const Console& con, int row, int column) {
  return con.cells[clampRow(con, row) - 1][clampColumn(con, column) - 1];
}
inline std::uint8_t charAt(const Console& con, int row, int column) {
  return cellAt(con, row, column).ch;
}

// The next key if one has arrived; never waits.
std::optional<Key> pollKey(Console& con);
// Like pollKey, but when no key is there the screen is shown and the wait blocks.
Key nextKey(Console& con);
// Like nextKey, for a command, a direction or a one-key answer: pasted text is no such key, so
// a paste is dropped whole with a beep.
Key nextCommandKey(Console& con);
// Like nextCommandKey, but none as soon as the terminal is no longer of the size given, so
// that a view that takes the whole terminal can draw itself again at the new size.
std::optional<Key> nextCommandKeyAt(Console& con, TerminalSize size);
// One character: an ordinary key's code, or 0 for an extended key, whose scan code is then
// held and comes back from the next waitKey without a wait.
std::string waitKey(Console& con);
// recall: the text that Up and F3 put in the line to be edited (the description or title being
// replaced); without it those keys do nothing, as in every other line input.
std::string readLine(Console& con, const std::string& prompt, bool stayOnLine,
                     LineKind kind = LineKind::Plain, const std::string* recall = nullptr);

// The text of one row, columns first to last, as code page 437 bytes (for tests and tools).
// last 0 stands for the last column.
std::string rowText(const Console& con, int row, int first = 1, int last = 0);

}  // namespace tarvo
