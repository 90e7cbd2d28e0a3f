#include "screen/frame_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace tarvo {
namespace {

// PC palette order (blue before red) against ANSI order (red before blue); the map is its
// own inverse.
constexpr int AnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The longest run of unchanged cells worth rewriting instead of moving over it.
constexpr int MaxGapRewrite = 8;
// The shortest run of blanks worth erasing with ECH and a move past it.
constexpr int MinBlankErase = 9;

// Codes 0 and 32 both show as a blank, and a blank looks the same in any foreground.
bool isBlank(std::uint8_t ch) { return ch == 32 || ch == 0; }

[[gnu::always_inline]] inline bool looksSame(const Cell& a, const Cell& b) {
  return a == b || (isBlank(a.ch) && isBlank(b.ch) && a.bg == b.bg);
}

int digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// An escape sequence of at most eight bytes, kept so that it is copied whole: the longest
// colour change is ESC [ 97 ; 47 m.
struct Sequence {
  char bytes[8] = {};
  std::uint8_t size = 0;
};

// The frame's bytes, written straight into a buffer's storage: a frame makes many small
// appends, and each one checks only that there is room. The bytes are char8_t, which unlike
// char aliases nothing else, so the encoder's state stays in registers across the writes.
#define TARVO_INLINE [[gnu::always_inline]] inline
class Sink {
 public:
  // Written into `first` while the frame fits there, as the frame after a key does; a larger
  // one goes on in `more`, which is kept for the next.
  Sink(char8_t* first, std::size_t size, std::u8string& more)
      : more_(more), begin_(first), at_(first), end_(first + size) {}
  TARVO_INLINE void put(char c) {
    room(1);
    *at_++ = static_cast<char8_t>(c);
  }
  TARVO_INLINE void put(std::string_view text) {
    room(text.size());
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
  }
  void put(const std::string& text) { put(std::string_view(text)); }
  template <std::size_t N>
  TARVO_INLINE void put(const char (&text)[N]) {
    put(std::string_view(text, N - 1));
  }
  TARVO_INLINE void put(const Sequence& s) {
    room(sizeof s.bytes);
    std::memcpy(at_, s.bytes, sizeof s.bytes);
    at_ += s.size;
  }
  TARVO_INLINE void put(const Glyph& g) {
    // The whole glyph at once; only its bytes count.
    room(sizeof g);
    std::memcpy(at_, &g, sizeof g);
    at_ += g.size;
  }
  // Rows, columns and SGR numbers: never negative, at most three digits.
  TARVO_INLINE void putNumber(int n) {
    room(3);
    at_ = number(at_, n);
  }
  // The digits of n at `to`, which has room for three; returns the end.
  TARVO_INLINE static char8_t* number(char8_t* to, int n) {
    if (n >= 100) {
      *to++ = static_cast<char8_t>('0' + n / 100);
      n %= 100;
      *to++ = static_cast<char8_t>('0' + n / 10);
      n %= 10;
    } else if (n >= 10) {
      *to++ = static_cast<char8_t>('0' + n / 10);
      n %= 10;
    }
    *to++ = static_cast<char8_t>('0' + n);
    return to;
  }
  std::size_t size() const { return static_cast<std::size_t>(at_ - begin_); }
  // Room for n bytes, written through the pointer given and ended with commit(): a run of
  // glyphs keeps its place in a register instead of in the sink.
  TARVO_INLINE char8_t* reserve(std::size_t n) {
    room(n);
    return at_;
  }
  TARVO_INLINE void commit(char8_t* end) { at_ = end; }
  std::string_view text(std::size_t from) const {
    return std::string_view(reinterpret_cast<const char*>(begin_) + from, size() - from);
  }

 private:
  TARVO_INLINE void room(std::size_t n) {
    if (static_cast<std::size_t>(end_ - at_) < n) grow(n);
  }
  // Out of line: only a repaint outgrows the first buffer.
  [[gnu::cold, gnu::noinline]] void grow(std::size_t n) {
    const std::size_t used = size();
    const std::size_t want =
        std::max({static_cast<std::size_t>(end_ - begin_) * 2, used + n, std::size_t{4096}});
    if (begin_ == more_.data()) {
      more_.resize(want);
    } else {
      if (more_.size() < want) more_.resize(want);
      std::memcpy(more_.data(), begin_, used);
    }
    begin_ = more_.data();
    at_ = begin_ + used;
    end_ = begin_ + more_.size();
  }
  std::u8string& more_;
  char8_t* begin_;
  char8_t* at_;
  char8_t* end_;
};

TARVO_INLINE void appendNumber(Sink& out, int n) { out.putNumber(n); }

constexpr int sgrForegroundOf(int pcColour) {
  int ansi = AnsiOfPc[pcColour & 7];
  return (pcColour & 8) ? 90 + ansi : 30 + ansi;
}

// The SGR sequence that sets a foreground (0-15), a background (0-7) or both; -1 leaves
// one as it is. Made at compile time: a frame sets colours often.
constexpr Sequence sgrSequence(int fg, int bg) {
  Sequence s;
  auto add = [&s](char c) { s.bytes[s.size++] = c; };
  auto addNumber = [&add](int n) {
    if (n >= 10) add(static_cast<char>('0' + n / 10));
    add(static_cast<char>('0' + n % 10));
  };
  add('\x1b');
  add('[');
  if (fg >= 0) addNumber(sgrForegroundOf(fg));
  if (fg >= 0 && bg >= 0) add(';');
  if (bg >= 0) addNumber(40 + AnsiOfPc[bg]);
  add('m');
  return s;
}

constexpr auto SgrTable = [] {
  std::array<std::array<Sequence, 9>, 17> t{};
  for (int f = -1; f < 16; ++f) {
    for (int b = -1; b < 8; ++b) {
      t[static_cast<std::size_t>(f + 1)][static_cast<std::size_t>(b + 1)] = sgrSequence(f, b);
    }
  }
  return t;
}();

const Sequence& sgrChange(int fg, int bg) {
  return SgrTable[static_cast<std::size_t>(fg + 1)][static_cast<std::size_t>(bg + 1)];
}

// Made in place: the longest is ESC [ 300 ; 600 H.
TARVO_INLINE void appendCup(Sink& out, int row, int col) {
  char8_t* to = out.reserve(10);
  *to++ = u8'\x1b';
  *to++ = u8'[';
  if (row != 1 || col != 1) to = Sink::number(to, row);
  if (col != 1) {
    *to++ = u8';';
    to = Sink::number(to, col);
  }
  *to++ = u8'H';
  out.commit(to);
}

int cupCost(int row, int col) {
  if (row == 1 && col == 1) return 3;
  return 3 + digits(row) + (col != 1 ? 1 + digits(col) : 0);
}

int cufCost(int n) { return n == 1 ? 3 : 3 + digits(n); }

TARVO_INLINE void appendCuf(Sink& out, int n) {
  char8_t* to = out.reserve(6);
  *to++ = u8'\x1b';
  *to++ = u8'[';
  if (n != 1) to = Sink::number(to, n);
  *to++ = u8'C';
  out.commit(to);
}

// Where the terminal cursor is and which colours it writes with, as far as we know.
struct TerminalPen {
  bool cursorKnown = true;
  int row = 1;
  int col = 1;
  int fg = -1;  // -1: unknown, the next cell sets it
  int bg = -1;
  bool bold = false;
  bool lineDrawing = false;  // in the terminal's line-drawing set
};

class Encoder {
 public:
  Encoder(Sink& out, const Frame& shown, const FrameView& next, const Damage& damage,
          TerminalPen pen, int rows, int columns, const TerminalCaps& caps, const Glyph* glyphs)
      : out_(out),
        shown_(shown),
        next_(next.cells),
        look_(next.look),
        damage_(damage),
        pen_(pen),
        rows_(rows),
        columns_(columns),
        caps_(caps),
        glyphs_(glyphs),
        // Erasing to the end of a row reaches the terminal's last column: only where that is
        // the frame's last too.
        eraseLine_(caps.eraseLine && columns == next.cells.columns()) {}

  const TerminalPen& pen() const { return pen_; }

  void run() {
    // Cells outside the damage are as the terminal shows them.
    const int bottom = std::min(damage_.bottom, rows_);
    for (int r = damage_.top; r <= bottom; ++r) {
      if (!damage_.marked(r)) continue;
      // A terminal narrower than the frame shows its columns up to its own last.
      const int to = std::min<int>(damage_.last[static_cast<std::size_t>(r - 1)], columns_);
      const int from = damage_.first[static_cast<std::size_t>(r - 1)];
      if (from > to || !study(r, from, to)) continue;
      for (int c = first_; c <= last_; ++c) {
        if (!changed(c)) {
          // Cells whose bytes are the same are passed over eight bytes at a time.
          c = firstDifference(was_, row_, c + 1, last_) - 1;
          continue;
        }
        // Only a changed blank may start an erase.
        if (isBlank(row_[c - 1].ch)) {
          if (eraseRestOfRow(r, c)) break;
          if (int erased = eraseBlanks(r, c)) {
            c += erased - 1;
            continue;
          }
        }
        writeCell(r, c);
        c = writeRun(c + 1) - 1;
      }
    }
    // A hidden cursor stays wherever the last cell left it: placing it would show nothing.
    if (look_.cursorVisible) {
      placeCursor(std::min(look_.cursorRow, rows_), std::min(look_.cursorColumn, columns_));
    }
    // Whatever writes next, in this frame or outside it, writes plain characters.
    useLineDrawing(false);
  }

 private:
  const Cell& at(int r, int c) const { return next_[r - 1][c - 1]; }
  // Whether the cell at column c of the row being encoded looks different from what the
  // terminal shows there.
  bool changed(int c) const { return !looksSame(was_[c - 1], row_[c - 1]); }

  // The first and last cells of row r that look different (columns from 1; only from..to
  // may). False when no cell of the row does.
  bool study(int r, int from, int to) {
    was_ = shown_.cells[r - 1];
    row_ = next_[r - 1];
    runFrom_ = runEnd_ = 0;
    from = firstDifference(was_, row_, from, to);
    if (from > to) return false;
    to = lastDifference(was_, row_, from, to);
    // The bytes differ at both ends; a blank in another foreground looks the same.
    while (from <= to && !changed(from)) ++from;
    while (to > from && !changed(to)) --to;
    first_ = from;
    last_ = to;
    return from <= to;
  }

  // One past the run of blanks in one background that starts at column c of the row being
  // encoded (c itself when it is no blank), up to the terminal's last column. The cells of
  // a run share its end: the last run found answers for all of them.
  int blankRunEnd(int c) {
    if (c >= runFrom_ && c < runEnd_) return runEnd_;
    const Cell* now = row_;
    if (!isBlank(now[c - 1].ch)) return c;
    const std::uint8_t bg = now[c - 1].bg;
    int end = c + 1;
    while (end <= columns_ && isBlank(now[end - 1].ch) && now[end - 1].bg == bg) ++end;
    runFrom_ = c;
    runEnd_ = end;
    return end;
  }

  // The changed cells from column c to the row's last changed one, counted up to `limit`.
  int changedFrom(int c, int limit) const {
    int count = 0;
    for (int k = c; k <= last_ && count < limit; ++k) count += changed(k);
    return count;
  }

  // The first column from `from` on where the rows' bytes differ (past `to` when none does),
  // eight bytes at a time; the lowest differing byte of a word is its first (little-endian).
  static int firstDifference(const Cell* was, const Cell* now, int from, int to) {
    const auto* a = reinterpret_cast<const unsigned char*>(was);
    const auto* b = reinterpret_cast<const unsigned char*>(now);
    std::size_t i = static_cast<std::size_t>(from - 1) * sizeof(Cell);
    const std::size_t end = static_cast<std::size_t>(to) * sizeof(Cell);
    for (; i + 8 <= end; i += 8) {
      std::uint64_t x, y;
      std::memcpy(&x, a + i, 8);
      std::memcpy(&y, b + i, 8);
      if (x != y) {
        if constexpr (std::endian::native == std::endian::little) {
          i += static_cast<std::size_t>(std::countr_zero(x ^ y) / 8);
          return static_cast<int>(i / sizeof(Cell)) + 1;
        }
        break;
      }
    }
    for (; i < end; ++i) {
      if (a[i] != b[i]) return static_cast<int>(i / sizeof(Cell)) + 1;
    }
    return to + 1;
  }

  // The last column up to `to` where the rows' bytes differ; one does, at `from` or after.
  static int lastDifference(const Cell* was, const Cell* now, int from, int to) {
    const auto* a = reinterpret_cast<const unsigned char*>(was);
    const auto* b = reinterpret_cast<const unsigned char*>(now);
    const std::size_t begin = static_cast<std::size_t>(from - 1) * sizeof(Cell);
    std::size_t i = static_cast<std::size_t>(to) * sizeof(Cell);
    for (; i >= begin + 8; i -= 8) {
      std::uint64_t x, y;
      std::memcpy(&x, a + i - 8, 8);
      std::memcpy(&y, b + i - 8, 8);
      if (x != y) {
        if constexpr (std::endian::native == std::endian::little) {
          i -= static_cast<std::size_t>(std::countl_zero(x ^ y) / 8);
          return static_cast<int>((i - 1) / sizeof(Cell)) + 1;
        }
        break;
      }
    }
    for (; i > begin; --i) {
      if (a[i - 1] != b[i - 1]) return static_cast<int>((i - 1) / sizeof(Cell)) + 1;
    }
    return from;
  }

  // From a changed cell to the end of the row all is blank in one background: erasing the
  // line is cheaper than writing the blanks, unless only a blank or two changed, side by side.
  bool eraseRestOfRow(int r, int c) {
    if (!eraseLine_ || blankRunEnd(c) != columns_ + 1) return false;
    // Three or more changed cells erase in any case: counting stops there.
    int changedCells = changedFrom(c, 3);
    bool adjacent = last_ - c + 1 == changedCells;
    if (changedCells < 3 && adjacent) return false;
    int bg = at(r, c).bg;
    moveTo(r, c);
    setPen(pen_.fg < 0 ? at(r, c).fg : pen_.fg, bg);
    out_.put("\x1b[K");
    return true;
  }

  // A long run of changed blanks in one background is erased in place (ECH); the cursor
  // stays, so the run must be long enough to pay for the move past it.
  int eraseBlanks(int r, int c) {
    if (!caps_.eraseCharacters) return 0;
    int runEnd = blankRunEnd(c);
    if (runEnd == c) return 0;
    // One past the last changed blank of the run (c itself has changed).
    int last = std::min(runEnd - 1, last_);
    if (last + 1 - c < MinBlankErase) return 0;
    while (!changed(last)) --last;
    int n = last + 1 - c;
    if (n < MinBlankErase) return 0;
    int bg = at(r, c).bg;
    moveTo(r, c);
    setPen(pen_.fg < 0 ? at(r, c).fg : pen_.fg, bg);
    out_.put("\x1b[");
    appendNumber(out_, n);
    out_.put('X');
    return n;
  }

  // Whether a changed blank at column c is written as a glyph whatever follows: erasing
  // cannot take it, as no erase reaches far enough from it to pay.
  bool blankIsWritten(int c) {
    const int runEnd = blankRunEnd(c);
    if (eraseLine_ && runEnd == columns_ + 1) return false;
    return !caps_.eraseCharacters || runEnd - c < MinBlankErase;
  }

  // Cells r, from..to-1 are unchanged; rewriting them costs their glyph bytes, and is only
  // possible when they are in the colours already set.
  int gapRewriteCost(int r, int from, int to) const {
    int cost = 0;
    for (int c = from; c < to; ++c) {
      const Cell& cell = at(r, c);
      bool samePen = cell.fg == pen_.fg && cell.bg == pen_.bg;
      if (!samePen && !(isBlank(cell.ch) && cell.bg == pen_.bg)) return -1;
      if (caps_.inLineDrawing[cell.ch] != pen_.lineDrawing) return -1;
      const Glyph& g = glyph(cell.ch);
      cost += g.set == Glyph::Alone ? static_cast<int>(caps_.glyphs[cell.ch].size()) : g.size;
    }
    return cost;
  }

  TARVO_INLINE void moveTo(int r, int c) {
    const bool sameRow = pen_.cursorKnown && pen_.row == r;
    if (sameRow && pen_.col == c) return;
    if (sameRow && c > pen_.col) {
      moveForward(r, c);
    } else {
      appendCup(out_, r, c);
    }
    pen_.cursorKnown = true;
    pen_.row = r;
    pen_.col = c;
  }

  // From the cursor to column c further on in its row: the cheapest of addressing the cell,
  // moving forward, or writing the cells between again.
  TARVO_KEY_PATH void moveForward(int r, int c) {
    const int n = c - pen_.col;
    // Moving forward is always shorter than addressing the cell: n has no more digits than
    // c, and the address adds the row and a semicolon.
    enum { Cup, Cuf, Rewrite } how = caps_.cursorForward ? Cuf : Cup;
    int best = how == Cuf ? cufCost(n) : cupCost(r, c);
    // Every glyph is a byte at least: a gap longer than the best move cannot win.
    if (n <= MaxGapRewrite && n <= best) {
      int cost = gapRewriteCost(r, pen_.col, c);
      if (cost >= 0 && cost <= best) how = Rewrite;
    }
    switch (how) {
      case Cup: appendCup(out_, r, c); break;
      case Cuf: appendCuf(out_, n); break;
      case Rewrite:
        for (int g = pen_.col; g < c; ++g) putGlyph(at(r, g).ch);
        break;
    }
  }

  const Glyph& glyph(std::uint8_t ch) const { return glyphs_[ch]; }

  void putGlyph(std::uint8_t ch) {
    const Glyph& g = glyph(ch);
    if (g.set != Glyph::Alone) {
      out_.put(g);
    } else {
      out_.put(caps_.glyphs[ch]);
    }
  }

  void useLineDrawing(bool on) {
    if (on == pen_.lineDrawing) return;
    out_.put(on ? caps_.enterLineDrawing : caps_.leaveLineDrawing);
    pen_.lineDrawing = on;
  }

  void setPen(int fg, int bg) {
    if (look_.terminalColours) return;  // the screen's reset left them so
    if (caps_.colours != ColourDepth::Sixteen) return setBoldPen(fg, bg);
    bool fgChanges = fg != pen_.fg;
    bool bgChanges = bg != pen_.bg;
    if (!fgChanges && !bgChanges) return;
    out_.put(sgrChange(fgChanges ? fg & 15 : -1, bgChanges ? bg & 7 : -1));
    pen_.fg = fg;
    pen_.bg = bg;
  }

  // Eight colours or none: the bright ones are bold. Only a reset takes bold away on every
  // terminal of the kind, and it takes the colours with it. Kept out of the sixteen-colour
  // path that nearly every terminal takes.
  [[gnu::cold, gnu::noinline]] void setBoldPen(int fg, int bg) {
    bool colour = caps_.colours == ColourDepth::Eight;
    bool bold = (fg & 8) != 0;
    bool fgChanges = colour && (pen_.fg < 0 || ((fg ^ pen_.fg) & 7) != 0);
    bool bgChanges = colour && bg != pen_.bg;
    std::string params;
    if (pen_.bold && !bold) {
      params = "0";
      fgChanges = bgChanges = colour;
    } else if (bold && !pen_.bold) {
      params = "1";
    }
    auto add = [&](int n) { params += (params.empty() ? "" : ";") + std::to_string(n); };
    if (fgChanges) add(30 + AnsiOfPc[fg & 7]);
    if (bgChanges) add(40 + AnsiOfPc[bg & 7]);
    if (!params.empty()) out_.put("\x1b[" + params + "m");
    pen_.fg = fg;
    pen_.bg = bg;
    pen_.bold = bold;
  }

  void writeCell(int r, int c) {
    const Cell& cell = at(r, c);
    // Most cells follow the one just written in its colours: no call for those.
    if (!(pen_.cursorKnown && pen_.row == r && pen_.col == c)) moveTo(r, c);
    if (cell.fg != pen_.fg || cell.bg != pen_.bg) setPen(cell.fg, cell.bg);
    useLineDrawing(caps_.inLineDrawing[cell.ch]);
    putGlyph(cell.ch);
    // After the last column the terminal's cursor sits in its own pending wrap, whose
    // handling differs between terminals: address the next cell explicitly.
    if (c == columns_) {
      pen_.cursorKnown = false;
    } else {
      ++pen_.col;
    }
  }

  // The changed cells from c on that writeCell would write as they are: in the colours and
  // character set the terminal writes with, the cursor already on them, no erase worth
  // weighing for a blank among them. Returns the first column it did not write.
  int writeRun(int c) {
    const Cell* const now = row_;
    const Cell* const was = was_;
    const int end = std::min(last_, columns_ - 1);
    const bool lineDrawing = pen_.lineDrawing;
    // A pen colour still unknown (-1) matches no cell.
    const std::uint8_t fg = static_cast<std::uint8_t>(pen_.fg);
    const std::uint8_t bg = static_cast<std::uint8_t>(pen_.bg);
    const bool penKnown = pen_.fg >= 0 && pen_.bg >= 0;
    const Glyph* const glyphs = glyphs_;
    const Glyph::Set set = lineDrawing ? Glyph::LineDrawing : Glyph::Plain;
    int col = c;
    if (col > end || !penKnown) return col;
    // Every glyph of the run fits its inline bytes: room for all of them is made at once.
    char8_t* to = out_.reserve(static_cast<std::size_t>(end - col + 1) * sizeof(Glyph));
    for (; col <= end; ++col) {
      const Cell cell = now[col - 1];
      if (cell.fg != fg || cell.bg != bg) break;
      // A glyph of the other set, or one too long to keep inline, is left to writeCell; a
      // blank, to the weighing of an erase.
      const Glyph& g = glyphs[cell.ch];
      if (g.set != set) {
        if (g.set != Glyph::Blank || !runTakesBlank(col, lineDrawing)) break;
      } else if (was[col - 1] == cell) {
        break;
      }
      std::memcpy(to, &g, sizeof g);
      to += g.size;
    }
    out_.commit(to);
    pen_.col += col - c;
    return col;
  }

  // Whether a run in the line-drawing set or not takes the blank at column c: one that
  // changed and that no erase takes.
  bool runTakesBlank(int c, bool lineDrawing) {
    const Cell& cell = row_[c - 1];
    if (caps_.inLineDrawing[cell.ch] != lineDrawing || looksSame(was_[c - 1], cell)) return false;
    // A blank before a glyph, as between two words, is a run of one: no erase pays for it.
    // (A run never reaches the row's last column, so the next cell is there.)
    return !isBlank(row_[c].ch) || blankIsWritten(c);
  }

  void placeCursor(int r, int c) {
    if (pen_.cursorKnown && pen_.row == r && pen_.col == c) return;
    appendCup(out_, r, c);
    pen_.cursorKnown = true;
    pen_.row = r;
    pen_.col = c;
  }

  Sink& out_;
  const Frame& shown_;
  const CellGrid& next_;
  const FrameLook look_;
  const Damage& damage_;
  TerminalPen pen_;
  int rows_;
  int columns_;
  const TerminalCaps& caps_;
  const Glyph* glyphs_;
  bool eraseLine_;
  // The row being encoded: its cells as shown and as they are to be, the first and last
  // that look different, and the run of blanks blankRunEnd() found last.
  const Cell* was_ = nullptr;
  const Cell* row_ = nullptr;
  int first_ = 0;
  int last_ = 0;
  int runFrom_ = 0;
  int runEnd_ = 0;
};

}  // namespace

TARVO_KEY_PATH FrameLook lookOf(const Console& con) {
  return {cursorRow(con), cursorColumn(con), !con.hideCursor, con.terminalColours};
}

Frame frameOf(const Console& con) {
  Frame f;
  copyFrame(con, f);
  return f;
}

void copyFrame(const Console& con, Frame& f) {
  f.cells = con.cells;
  static_cast<FrameLook&>(f) = lookOf(con);
}

int sgrForeground(int pcColour) { return sgrForegroundOf(pcColour); }

int sgrBackground(int pcColour) { return 40 + AnsiOfPc[pcColour & 7]; }

FrameWriter::FrameWriter(const TerminalCaps& caps) : caps_(caps) {
  for (int ch = 0; ch < 256; ++ch) {
    const std::string& g = caps_.glyphs[static_cast<std::size_t>(ch)];
    Glyph& to = glyphs_[static_cast<std::size_t>(ch)];
    const bool fits = g.size() <= static_cast<std::size_t>(Glyph::Inline);
    if (fits) {
      std::memcpy(to.bytes, g.data(), g.size());
      to.size = static_cast<std::uint8_t>(g.size());
    }
    to.set = !fits                                               ? Glyph::Alone
             : isBlank(static_cast<std::uint8_t>(ch))            ? Glyph::Blank
             : caps_.inLineDrawing[static_cast<std::size_t>(ch)] ? Glyph::LineDrawing
                                                                 : Glyph::Plain;
  }
}

std::string FrameWriter::update(const Frame& next, int rows, int columns) {
  Damage all(next.cells.rows(), next.cells.columns());
  all.markAll();
  return update(next, all, rows, columns);
}

std::string FrameWriter::update(const Frame& next, const Damage& damage, int rows, int columns) {
  return std::string(write(viewOf(next), damage, rows, columns));
}

// Out of line: only the first frame and a resize repaint the screen.
[[gnu::cold]] const Damage& FrameWriter::clearShown(int rows, int columns) {
  if (shown_.cells.rows() != rows || shown_.cells.columns() != columns) {
    shown_.cells = CellGrid(rows, columns);
  }
  shown_.cells.fill(Cell{32, 7, 0});
  if (everything_.rows() != rows || everything_.columns != columns) {
    everything_ = Damage(rows, columns);
  }
  everything_.markAll();
  return everything_;
}

TARVO_KEY_PATH std::string_view FrameWriter::write(const FrameView& next, const Damage& damage,
                                                   int rows, int columns) {
  const CellGrid& cells = next.cells;
  const FrameLook& look = next.look;
  const int frameRows = cells.rows(), frameColumns = cells.columns();
  rows = rows <= 0 ? frameRows : std::clamp(rows, 1, frameRows);
  columns = columns <= 0 ? frameColumns : std::clamp(columns, 1, frameColumns);
  if (rows != rows_ || columns != columns_ || look.terminalColours != shown_.terminalColours ||
      frameRows != shown_.cells.rows() || frameColumns != shown_.cells.columns() ||
      damage.rows() != frameRows || damage.columns != frameColumns) {
    valid_ = false;
  }
  rows_ = rows;
  columns_ = columns;
  // The frame is built behind its start: in the writer itself while it fits, else in the buffer.
  Sink out(frame_.data(), frame_.size(), buffer_);
  out.put(std::string_view(SyncBegin));
  const std::size_t start = out.size();
  TerminalPen pen;
  bool showCursor = look.cursorVisible && (!valid_ || !shown_.cursorVisible);
  // Hidden before the cells change, so it is not seen running across them.
  if (!look.cursorVisible && (!valid_ || shown_.cursorVisible) && caps_.cursorVisibility) {
    out.put("\x1b[?25l");
  }
  const Damage* changed = &damage;
  if (!valid_) {
    // Cleared in black, the screen shows blanks on black: only the rest needs writing. A
    // screen in the terminal's own colours, or a terminal without colours, is cleared in those.
    bool black = !look.terminalColours && caps_.colours != ColourDepth::None;
    out.put(std::string_view(black ? "\x1b[0;40m\x1b[H\x1b[2J" : "\x1b[0m\x1b[H\x1b[2J"));
    pen.bg = 0;
    changed = &clearShown(frameRows, frameColumns);
  } else {
    pen.cursorKnown = cursorKnown_;
    pen.row = shown_.cursorRow;
    pen.col = shown_.cursorColumn;
    pen.fg = penFg_;
    pen.bg = penBg_;
    pen.bold = penBold_;
  }
  Encoder enc(out, shown_, next, *changed, pen, rows_, columns_, caps_, glyphs_.data());
  enc.run();
  if (showCursor && caps_.cursorVisibility) out.put("\x1b[?25h");
  penFg_ = enc.pen().fg;
  penBg_ = enc.pen().bg;
  penBold_ = enc.pen().bold;
  // The rows outside the damage are the same in both already.
  for (int r = changed->top; r <= changed->bottom; ++r) {
    if (!changed->marked(r)) continue;
    const int from = changed->first[static_cast<std::size_t>(r - 1)];
    const int to = changed->last[static_cast<std::size_t>(r - 1)];
    // A span of one cell, as a room number often is, is not worth a call to copy.
    if (from == to) {
      shown_.cells[r - 1][from - 1] = cells[r - 1][from - 1];
    } else {
      std::copy(cells[r - 1] + from - 1, cells[r - 1] + to, shown_.cells[r - 1] + from - 1);
    }
  }
  // Where the terminal's cursor went: to its place, or where the cells left a hidden one.
  cursorKnown_ = enc.pen().cursorKnown;
  shown_.cursorRow = enc.pen().row;
  shown_.cursorColumn = enc.pen().col;
  shown_.cursorVisible = look.cursorVisible;
  shown_.terminalColours = look.terminalColours;
  valid_ = true;
  if (out.size() == start) return {};
  if (!caps_.syncOutput) return out.text(start);
  out.put(std::string_view(SyncEnd));
  return out.text(0);
}

}  // namespace tarvo
