#include "screen/console.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace tarvo {
namespace {

constexpr std::string_view BlankRow =
    "                                                                                ";

// Cells row, from-to have changed: the next frame looks at them, and a watch over them hears.
TARVO_KEY_PATH void changed(Console& con, int row, int from, int to) {
  con.damage.mark(row, from, to);
  if (con.watch.covers(row, from, to)) con.watch.touched = true;
  if (con.dialogueWatch.covers(row, from, to)) con.dialogueWatch.touched = true;
}

void changedRows(Console& con, int first, int last) {
  for (int r = first; r <= last; ++r) con.damage.markRow(r);
  for (CellWatch* w : {&con.watch, &con.dialogueWatch}) {
    if (last >= w->top && first <= w->bottom) w->touched = true;
  }
}

void changedAll(Console& con) {
  con.damage.markAll();
  con.watch.touched = true;
  con.dialogueWatch.touched = true;
}

// Only a cell that changes is stored, and marked for the next frame.
void store(Console& con, int row, int column, Cell value) {
  Cell& at = con.cells[row - 1][column - 1];
  if (at == value) return;
  at = value;
  changed(con, row, column, column);
}

// Rows 2-24 move up; row 25 is outside the text window and stays.
void scrollTextWindow(Console& con) {
  const int last = textWindowLastRow(con);
  const int columns = screenColumns(con);
  for (int r = 1; r < last; ++r) std::copy_n(con.cells[r], columns, con.cells[r - 1]);
  std::fill_n(con.cells[last - 1], columns, Cell{32, con.fg, con.bg});
  changedRows(con, 1, last);
  ++con.scrolls;
}

void lineEnd(Console& con) {
  if (con.row >= textWindowLastRow(con)) {
    scrollTextWindow(con);
    con.row = textWindowLastRow(con);
  } else {
    ++con.row;
  }
  con.col = 1;
  con.pendingWrap = false;
}

void putChar(Console& con, std::uint8_t ch) {
  if (con.pendingWrap) lineEnd(con);
  store(con, clampRow(con, con.row), clampColumn(con, con.col), Cell{ch, con.fg, con.bg});
  if (con.col == screenColumns(con)) {
    con.pendingWrap = true;
  } else {
    ++con.col;
  }
}

int cellsLeft(const Console& con) { return con.pendingWrap ? 0 : screenColumns(con) - con.col + 1; }

// A word in the order its bytes lie in memory, the first the lowest.
std::uint32_t inMemoryOrder(std::uint32_t word) {
  if constexpr (std::endian::native == std::endian::big) return __builtin_bswap32(word);
  return word;
}

// The cells of n characters in the pen's colours, four at a time as three words: the colours
// stay put and the characters go in between. Apart, so that the short runs most writes make
// need none of its registers.
TARVO_KEY_PATH [[gnu::noinline]] void fillCells(Cell* to, const std::uint8_t* from, int n,
                                                std::uint8_t fg, std::uint8_t bg) {
  static_assert(sizeof(Cell) == 3, "a cell is its character and colours, in that order");
  const std::uint32_t f = fg, b = bg;
  const std::uint32_t pen0 = f << 8 | b << 16, pen1 = f | b << 8 | f << 24,
                      pen2 = b | f << 16 | b << 24;
  auto* out = reinterpret_cast<unsigned char*>(to);
  int i = 0;
  for (; i + 4 <= n; i += 4, out += 12) {
    std::uint32_t c;
    std::memcpy(&c, from + i, 4);
    c = inMemoryOrder(c);
    const std::uint32_t w0 = inMemoryOrder(pen0 | (c & 0xff) | (c & 0xff00) << 16);
    const std::uint32_t w1 = inMemoryOrder(pen1 | (c & 0xff0000));
    const std::uint32_t w2 = inMemoryOrder(pen2 | (c >> 24) << 8);
    std::memcpy(out, &w0, 4);
    std::memcpy(out + 4, &w1, 4);
    std::memcpy(out + 8, &w2, 4);
  }
  for (; i < n; ++i) to[i] = Cell{from[i], fg, bg};
}

// The text's cells from the cursor on, which stay in the row; only the stretch from the first
// cell that changes to the last is stored, and marked.
TARVO_KEY_PATH void storeRun(Console& con, std::string_view text) {
  // Locals throughout: a cell's bytes may alias anything, so fields read in the loops would
  // be read again after every store.
  Cell* const to = &con.cells[con.row - 1][con.col - 1];
  const auto* const from = reinterpret_cast<const std::uint8_t*>(text.data());
  const int n = static_cast<int>(text.size());
  const std::uint8_t fg = con.fg, bg = con.bg;
  auto same = [&](int i) { return to[i].ch == from[i] && to[i].fg == fg && to[i].bg == bg; };
  int first = 0;
  while (first < n && same(first)) ++first;
  if (first == n) return;
  int end = n;
  while (same(end - 1)) --end;  // stops at first, which differs
  if (end - first >= 8) {
    fillCells(to + first, from + first, end - first, fg, bg);
  } else {
    for (int i = first; i < end; ++i) to[i] = Cell{from[i], fg, bg};
  }
  changed(con, con.row, con.col + first, con.col + end - 1);
}

// As putChar for each character in turn, a row's stretch at a time.
void writeUnfitted(Console& con, std::string_view text) {
  while (!text.empty()) {
    if (con.pendingWrap) lineEnd(con);
    con.row = clampRow(con, con.row);
    con.col = clampColumn(con, con.col);
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(cellsLeft(con)));
    storeRun(con, text.substr(0, n));
    con.col += static_cast<int>(n) - 1;
    if (con.col == screenColumns(con)) {
      con.pendingWrap = true;
    } else {
      ++con.col;
    }
    text.remove_prefix(n);
  }
}

// Most texts fit in the row from the cursor: one run, stored as writeUnfitted would store it.
// Returns false, writing nothing, for any other.
TARVO_KEY_PATH bool writeFitting(Console& con, std::string_view text) {
  const int n = static_cast<int>(text.size());
  if (con.pendingWrap || con.row < 1 || con.row > screenRows(con) || con.col < 1 ||
      n > screenColumns(con) - con.col + 1) {
    return false;
  }
  storeRun(con, text);
  con.col += n;
  if (con.col > screenColumns(con)) {
    con.col = screenColumns(con);
    con.pendingWrap = true;
  }
  return true;
}

}  // namespace

void clearScreen(Console& con) {
  con.cells.fill(Cell{32, con.fg, con.bg});
  changedAll(con);
  con.row = 1;
  con.col = 1;
  con.pendingWrap = false;
}

TARVO_KEY_PATH void writeText(Console& con, std::string_view text) {
  if (text.empty() || writeFitting(con, text)) return;
  bool atLineStart = con.col == 1 && !con.pendingWrap;
  if (static_cast<int>(text.size()) > cellsLeft(con) && !atLineStart) lineEnd(con);
  writeUnfitted(con, text);
}

void writeChar(Console& con, std::uint8_t ch) { putChar(con, ch); }

void writeBlanks(Console& con, int n) {
  if (n <= 0) return;
  if (n <= static_cast<int>(BlankRow.size()) &&
      writeFitting(con, BlankRow.substr(0, static_cast<std::size_t>(n)))) {
    return;
  }
  bool atLineStart = con.col == 1 && !con.pendingWrap;
  if (n > cellsLeft(con) && !atLineStart) lineEnd(con);
  const int piece = static_cast<int>(BlankRow.size());
  for (; n > 0; n -= piece) {
    writeUnfitted(con, BlankRow.substr(0, static_cast<std::size_t>(std::min(n, piece))));
  }
}

void writeLine(Console& con, std::string_view text) {
  writeText(con, text);
  lineEnd(con);
}

void writeNumber(Console& con, int number) {
  std::string digits = std::to_string(number < 0 ? -static_cast<long>(number) : number);
  writeText(con, (number < 0 ? "-" : " ") + digits + " ");
}

void tabToZone(Console& con) {
  int k = 14 - ((con.col - 1) % 14);
  if (k + 14 <= cellsLeft(con)) {
    writeUnfitted(con, BlankRow.substr(0, static_cast<std::size_t>(k)));
  } else {
    lineEnd(con);
  }
}

std::string rowText(const Console& con, int row, int first, int last) {
  std::string text;
  if (last == 0) last = screenColumns(con);
  for (int c = clampColumn(con, first); c <= clampColumn(con, last); ++c) {
    text += static_cast<char>(charAt(con, row, c));
  }
  return text;
}

ScreenImage saveScreen(const Console& con) { return con; }

void restoreScreen(Console& con, const ScreenImage& image) {
  const int rows = screenRows(image), columns = screenColumns(image);
  if (rows != screenRows(con) || columns != screenColumns(con)) {
    con.damage = Damage(rows, columns);
    changedAll(con);
  } else {
    for (int r = 1; r <= rows; ++r) {
      if (!std::equal(con.cells[r - 1], con.cells[r - 1] + columns, image.cells[r - 1])) {
        changedRows(con, r, r);
      }
    }
  }
  static_cast<ScreenImage&>(con) = image;
}

void resizeScreen(Console& con, int rows, int columns) {
  rows = std::clamp(rows, ScreenRows, MaxScreenRows);
  columns = std::clamp(columns, ScreenColumns, MaxScreenColumns);
  if (rows != screenRows(con) || columns != screenColumns(con)) {
    con.cells = CellGrid(rows, columns);
    con.damage = Damage(rows, columns);
  }
  clearScreen(con);
}

TARVO_KEY_PATH std::optional<Key> pollKey(Console& con) {
  if (con.keyQueue.empty() && con.device) con.device->fetchKeys(con.keyQueue, false);
  if (con.keyQueue.empty()) return std::nullopt;
  Key key = con.keyQueue.front();
  con.keyQueue.pop_front();
  return key;
}

TARVO_KEY_PATH Key nextKey(Console& con) {
  std::optional<Key> key = pollKey(con);
  while (!key) {
    con.device->present(con);
    con.damage.clear();
    con.device->fetchKeys(con.keyQueue, true);
    key = pollKey(con);
  }
  return *key;
}

TARVO_KEY_PATH Key nextCommandKey(Console& con) {
  Key key = nextKey(con);
  if (!key.isPasted()) return key;
  if (con.device) con.device->beep();
  // The rest of the paste that has arrived goes with it; a later part of a paste cut up by
  // the terminal rings once more.
  while (key.isPasted()) {
    while (!con.keyQueue.empty() && con.keyQueue.front().isPasted()) con.keyQueue.pop_front();
    key = nextKey(con);
    if (key.isPasted() && con.device) con.device->beep();
  }
  return key;
}

std::optional<Key> nextCommandKeyAt(Console& con, TerminalSize size) {
  for (;;) {
    std::optional<Key> key = pollKey(con);
    if (!key) {
      if (con.device->size() != size) return std::nullopt;
      con.device->present(con);
      con.damage.clear();
      con.device->fetchKeys(con.keyQueue, true);
      continue;
    }
    if (!key->isPasted()) return key;
    // A paste is no command: dropped whole with a beep, as nextCommandKey drops it.
    con.device->beep();
    while (!con.keyQueue.empty() && con.keyQueue.front().isPasted()) con.keyQueue.pop_front();
  }
}

std::string waitKey(Console& con) {
  if (con.heldScanCode >= 0) {
    std::string held(1, static_cast<char>(con.heldScanCode));
    con.heldScanCode = -1;
    return held;
  }
  Key key = nextKey(con);
  if (key.isExtended()) con.heldScanCode = key.scanCode();
  return std::string(1, static_cast<char>(key.code()));
}

namespace {

bool isBlank(char c) { return c == ' '; }

// The line being edited and where each of its characters sits on the screen.
struct LineEditor {
  struct Spot {
    int row, col;
  };
  struct CursorState {
    int row, col;
    bool pendingWrap;
  };

  Console& con;
  LineKind kind;
  const std::string* recall;
  std::string text;
  std::size_t pos = 0;
  bool inserting = false;
  // The cell of every character echoed so far. Row 25 stays where it is when the text
  // window scrolls, so a line that starts there is not one straight run of cells.
  std::vector<Spot> spots;
  CursorState afterLast;        // the cursor after the last spot, pending wrap included
  std::size_t shown = 0;        // characters of the previous echo, so shorter lines blank the rest
  bool pasting = false;         // the last key came in a paste
  bool refusedInPaste = false;  // this paste has already beeped

  LineEditor(Console& c, LineKind k, const std::string* r)
      : con(c), kind(k), recall(r), afterLast{c.row, c.col, c.pendingWrap} {}

  void restore(CursorState s) {
    con.row = s.row;
    con.col = s.col;
    con.pendingWrap = s.pendingWrap;
  }

  void put(std::size_t index, char ch) {
    if (index < spots.size()) {
      const Spot& s = spots[index];
      if (s.row < 1) return;  // scrolled off the top
      setCursor(con, s.row, s.col);
      putChar(con, static_cast<std::uint8_t>(ch));
      return;
    }
    // A new cell: it follows the writing rules from where the echo last ended.
    restore(afterLast);
    long before = con.scrolls;
    putChar(con, static_cast<std::uint8_t>(ch));
    if (con.scrolls != before) {
      for (Spot& s : spots) {
        if (s.row <= textWindowLastRow(con)) --s.row;
      }
    }
    spots.push_back({con.row, con.pendingWrap ? screenColumns(con) : con.col - 1});
    afterLast = {con.row, con.col, con.pendingWrap};
  }

  // The cursor where character index goes next, as the writing rules would leave it.
  void placeAt(std::size_t index) {
    if (index >= spots.size()) return restore(afterLast);
    if (index > 0 && spots[index - 1].col == screenColumns(con)) {
      const Spot& s = spots[index - 1];
      return restore({std::max(s.row, 1), screenColumns(con), true});
    }
    setCursor(con, spots[index].row, spots[index].col);
  }

  void echo() {
    std::size_t length = std::max(text.size(), shown);
    for (std::size_t i = 0; i < length; ++i) put(i, i < text.size() ? text[i] : ' ');
    shown = text.size();
    placeAt(pos);
  }

  void type(char ch) {
    if (kind == LineKind::MapText && ch == '"') return refuse();
    if (inserting || pos == text.size()) {
      if (text.size() >= MaxLineLength) return refuse();
      text.insert(pos, 1, ch);
    } else {
      text[pos] = ch;
    }
    ++pos;
  }

  void refuse() {
    if (pasting && refusedInPaste) return;
    if (pasting) refusedInPaste = true;
    if (con.device) con.device->beep();
  }

  void moveTo(std::size_t p) {
    pos = p;
    inserting = false;
  }

  void tab() {
    std::size_t blanks = 8 - pos % 8;
    std::size_t growth =
        inserting ? blanks : (pos + blanks > text.size() ? pos + blanks - text.size() : 0);
    if (text.size() + growth > MaxLineLength) return refuse();
    for (std::size_t i = 0; i < blanks; ++i) type(' ');
  }

  void wordLeft() {
    std::size_t p = pos;
    while (p > 0 && isBlank(text[p - 1])) --p;
    while (p > 0 && !isBlank(text[p - 1])) --p;
    moveTo(p);
  }

  void wordRight() {
    std::size_t p = pos;
    while (p < text.size() && !isBlank(text[p])) ++p;
    while (p < text.size() && isBlank(text[p])) ++p;
    moveTo(p);
  }

  void right() {
    if (pos == text.size()) {
      if (text.size() >= MaxLineLength) return refuse();
      text.push_back(' ');
    }
    moveTo(pos + 1);
  }

  // The whole text in place of the line, the edit position after it. A text longer than a line
  // is refused: cut to fit, Enter would shorten it for good.
  void recallText() {
    if (recall->size() > MaxLineLength) return refuse();
    text = *recall;
    moveTo(text.size());
  }

  void backspace() {
    if (pos == 0) return;
    text.erase(pos - 1, 1);
    --pos;
  }

  // Returns true when the line is complete.
  bool key(Key k) {
    using namespace keys;
    if (k == Enter) return true;
    if (k == Backspace) {
      backspace();
    } else if (k == Tab) {
      tab();
    } else if (k == Esc) {
      text.clear();
      moveTo(0);
    } else if (k == Home) {
      moveTo(0);
    } else if (k == End) {
      moveTo(text.size());
    } else if (k == Left) {
      if (pos > 0) moveTo(pos - 1);
    } else if (k == Right) {
      right();
    } else if (k == CtrlLeft) {
      wordLeft();
    } else if (k == CtrlRight) {
      wordRight();
    } else if (k == CtrlEnd) {
      text.erase(pos);
    } else if (k == Ins) {
      inserting = !inserting;
    } else if (k == Del) {
      if (pos < text.size()) text.erase(pos, 1);
    } else if ((k == Up || k == F3) && recall) {
      recallText();
    } else if (k.isOrdinary() && k.code() >= 32 && k.code() != 127) {
      type(static_cast<char>(k.code()));
    }
    return false;
  }

  // Pasted text is only ever text: a line break in it becomes a blank and never ends the
  // line, and whatever does not fit is refused with one beep for the whole paste.
  void paste(Key k) {
    if (!pasting) refusedInPaste = false;
    pasting = true;
    char ch = k.code() == 13 ? ' ' : static_cast<char>(k.code());
    if (ch == '\t') {
      tab();
    } else if (static_cast<unsigned char>(ch) >= 32 && ch != 127) {
      type(ch);
    }
  }

  // Returns true when the line is complete.
  bool take(Key k) {
    if (k.isPasted()) {
      paste(k);
      return false;
    }
    pasting = false;
    return key(k);
  }
};

}  // namespace

std::string readLine(Console& con, const std::string& prompt, bool stayOnLine, LineKind kind,
                     const std::string* recall) {
  writeUnfitted(con, prompt);
  LineEditor editor(con, kind, recall);
  for (;;) {
    if (editor.take(nextKey(con))) break;
    editor.echo();
  }
  editor.pos = editor.text.size();
  editor.placeAt(editor.pos);
  if (!stayOnLine) lineEnd(con);
  return editor.text;
}

}  // namespace tarvo
