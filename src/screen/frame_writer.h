#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screen/console.h"
#include "screen/terminal_caps.h"

namespace tarvo {

// Where the terminal cursor goes with a frame, and in whose colours the frame is shown.
struct FrameLook {
  int cursorRow = 1;
  int cursorColumn = 1;
  bool cursorVisible = true;
  // In the terminal's own colours, not the palette's (the screen the program ends on).
  bool terminalColours = false;
};

// What one frame shows: the console's cells and where the terminal cursor goes.
struct Frame : FrameLook {
  CellGrid cells;
};

// A frame whose cells are kept elsewhere: the console's own, read where they are.
struct FrameView {
  const CellGrid& cells;
  FrameLook look;
};

FrameLook lookOf(const Console& con);
inline FrameView viewOf(const Console& con) { return {con.cells, lookOf(con)}; }
inline FrameView viewOf(const Frame& f) { return {f.cells, f}; }

Frame frameOf(const Console& con);
// frameOf into a frame that is already there, which spares making a fresh one each time.
void copyFrame(const Console& con, Frame& f);

// The xterm SGR number for a PC palette colour (30-37, 90-97 foreground; 40-47 background).
int sgrForeground(int pcColour);
int sgrBackground(int pcColour);

// A code's glyph as the terminal gets it, kept in place when it is short (as UTF-8 glyphs
// are); a longer one (a code set with shift states) is taken from the capabilities.
struct Glyph {
  static constexpr int Inline = 6;
  // How a run of glyphs may take it: in the plain set, in the line-drawing set, never (too
  // long to keep in place), or only where erasing would not pay (a blank).
  enum Set : std::uint8_t { Plain, LineDrawing, Alone, Blank };
  char bytes[Inline] = {};
  std::uint8_t size = 0;  // of bytes; 0 for a glyph too long to keep in place
  Set set = Plain;
};
// Eight to a cache line: a frame looks up a glyph for every cell it writes.
static_assert(sizeof(Glyph) == 8);

// Turns frames into terminal bytes: only the cells that changed since the last frame,
// with the cheapest cursor moves and colour changes it can find, in synchronized output.
class FrameWriter {
 public:
  FrameWriter() : FrameWriter(TerminalCaps()) {}
  explicit FrameWriter(const TerminalCaps& caps);
  const TerminalCaps& caps() const { return caps_; }

  // The bytes that bring the terminal from the last frame to this one; "" when nothing changed.
  // A terminal of fewer rows or columns shows the frame's top left `rows` by `columns` only,
  // the cursor kept on them; 0 stands for all of the frame.
  std::string update(const Frame& next, int rows = 0, int columns = 0);
  // The same, where the cells outside `damage` are known to be as in the last frame: only
  // the damaged spans are compared. The bytes are those of the call above.
  std::string update(const Frame& next, const Damage& damage, int rows = 0, int columns = 0);
  // The same bytes, kept in the writer until its next call: what a terminal writes at once.
  std::string_view write(const FrameView& next, const Damage& damage, int rows = 0,
                         int columns = 0);
  // The cells of the last frame, all of them, also where the terminal showed only a part.
  const CellGrid& shownCells() const { return shown_.cells; }
  // The terminal no longer shows the last frame (first frame, resize): repaint all next time.
  void forget() { valid_ = false; }
  bool valid() const { return valid_; }

 private:
  // The terminal was cleared: its cells as the writer knows them are blanks, and all of the
  // frame is to be written. Returns that damage.
  const Damage& clearShown(int rows, int columns);

  // What a frame reads comes first and together, the capabilities' strings last: an arrow
  // key then touches a page or two of the writer, not five.
  bool valid_ = false;
  // Whether the terminal's cursor is known to be at shown_'s cursor position: a hidden one
  // is left where the last cell written put it, which after column 80 nobody knows.
  bool cursorKnown_ = true;
  bool penBold_ = false;
  int rows_ = ScreenRows;
  int columns_ = ScreenColumns;
  // The colours the terminal writes with after the last frame; -1 after a repaint's reset.
  int penFg_ = -1;
  int penBg_ = -1;
  Frame shown_;
  // The frame's bytes: in place while they fit, as after a key; a repaint's in the buffer.
  std::array<char8_t, 1024> frame_;
  std::u8string buffer_;
  // The glyphs of caps_, in the form the encoder copies.
  std::array<Glyph, 256> glyphs_;
  TerminalCaps caps_;
  // All of the frame, for a repaint: kept, so that a frame of the same size allocates nothing.
  Damage everything_;
};

// Start and end of synchronized output: the terminal shows a frame only when it is complete.
inline constexpr const char* SyncBegin = "\x1b[?2026h";
inline constexpr const char* SyncEnd = "\x1b[?2026l";

}  // namespace tarvo
