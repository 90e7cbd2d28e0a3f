#include "screen/prompt_rows.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

#include "text/text.h"

namespace tarvo {

namespace {
constexpr std::string_view RowBlanks =
    "                                                                           ";
static_assert(RowBlanks.size() == 75);
// Where the cursor is left after a row's blanks.
constexpr int BlankRowEnd = 2 + static_cast<int>(RowBlanks.size());
// Columns 2-79: a text that names a long file or title is cut there, so it cannot wrap onto
// the next row or scroll the frame away.
constexpr std::size_t RowRoom = 78;
}  // namespace

TARVO_KEY_PATH void goPromptRow(Console& con) {
  setColour(con, PromptColour);
  setCursor(con, promptRow(con), 2);
}

TARVO_KEY_PATH void goMessageRow(Console& con) {
  setColour(con, PromptColour);
  setCursor(con, messageRow(con), 2);
}

namespace {

// Every pass clears both dialogue rows, which are nearly always blank already: a look at
// their bytes spares writing them cell by cell. The cursor is left as the write leaves it.
struct BlankCells {
  Cell cells[RowBlanks.size()];
  BlankCells() { std::fill(std::begin(cells), std::end(cells), Cell{32, PromptColour, 0}); }
};

TARVO_KEY_PATH void blankRow(Console& con, int row) {
  static_assert(sizeof(Cell) == 3, "cells are compared as bytes");
  static const BlankCells blanks;
  if (con.fg == PromptColour && con.bg == 0 &&
      std::memcmp(&con.cells[row - 1][1], blanks.cells, sizeof blanks.cells) == 0) {
    setCursor(con, row, BlankRowEnd);
    return;
  }
  writeText(con, RowBlanks);
}

}  // namespace

TARVO_KEY_PATH void clearPromptRow(Console& con) {
  goPromptRow(con);
  blankRow(con, PromptRow);
}

TARVO_KEY_PATH void clearMessageRow(Console& con) {
  goMessageRow(con);
  blankRow(con, MessageRow);
}

TARVO_KEY_PATH void clearPromptRows(Console& con) {
  const bool mainRows = promptRow(con) == PromptRow && messageRow(con) == MessageRow;
  // Nothing has written there since both rows were found blank: the pen and the cursor go
  // where clearing them would leave them, and the rows are not looked at again.
  if (mainRows && !con.dialogueWatch.touched && con.bg == 0) {
    setColour(con, PromptColour);
    setCursor(con, MessageRow, BlankRowEnd);
    return;
  }
  clearPromptRow(con);
  clearMessageRow(con);
  if (mainRows && con.bg == 0) {
    con.dialogueWatch = {PromptRow, MessageRow, 2, BlankRowEnd - 1, false};
  }
}

void clearMenuArea(Console& con) {
  for (int row = 17; row <= 21; ++row) {
    setCursor(con, row, 2);
    writeText(con, std::string(78, ' '));
  }
}

void showPrompt(Console& con, const std::string& text) {
  clearPromptRow(con);
  goPromptRow(con);
  writeText(con, text.substr(0, RowRoom));
  setColour(con, NormalColour);
}

void showMessage(Console& con, const std::string& text) {
  clearMessageRow(con);
  goMessageRow(con);
  writeText(con, text.substr(0, RowRoom));
  setColour(con, NormalColour);
}

Answer getAnswer(Console& con) {
  // The whole key answers: an extended key gives code 0 and leaves no scan code behind to
  // answer the next question unseen.
  const Key pressed = nextCommandKey(con);
  return Answer::key(upperCase(std::string(1, static_cast<char>(pressed.code())))[0]);
}

Answer getAnswer(Console& con, Default byDefault) {
  const Answer key = getAnswer(con);
  if (byDefault == Default::Yes) return key.letter == 'N' ? Answer::no() : Answer::yes();
  return key.letter == 'Y' ? Answer::yes() : Answer::no();
}

void writeCentred(Console& con, int row, const std::string& text, bool pad, bool lineEnd) {
  std::string shown = pad ? " " + text + " " : text;
  // A text too long for the row would wrap into the rows below; cut it so that it runs
  // from column 2 to 78 (of 80) and leaves the frame at both ends of the row alone.
  const int columns = screenColumns(con);
  const std::size_t room = static_cast<std::size_t>(columns - 2);
  if (shown.size() > room) shown.resize(room - 1);
  if (row == 0) row = cursorRow(con);
  // columns/2 - L/2, a half going to the even neighbour (counted in halves: no floating
  // point for it).
  const int halves = columns - static_cast<int>(shown.size());
  int start = halves / 2;
  if (halves % 2 != 0 && start % 2 != 0) ++start;
  setCursor(con, row, start);
  writeText(con, shown);
  if (lineEnd) writeLine(con, "");
}

}  // namespace tarvo
