#include "storage/map_file.h"

#include <algorithm>

#include "screen/prompt_rows.h"

namespace tarvo {

namespace {

const std::string LineEnd = "\r\n";

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string headerLine(const Editor& ed) {
  return quoted(ed.state.mapTitle) + "," + std::to_string(ed.state.roomCount) + LineEnd;
}

std::string roomLine(const RoomTable& rooms, int r) {
  std::string line = quoted(rooms.description[r]) + "," + quoted(rooms.exits[r]);
  for (int d = 1; d <= 6; ++d) line += "," + std::to_string(rooms.links[r][d]);
  return line + LineEnd;
}

int lastRoomWritten(const Editor& ed) { return std::min<int>(ed.state.roomCount, MaxRooms); }

bool readFailure(Editor& ed) {
  ed.failure.errorFlag = true;
  ed.failure.errorNumber = 62;
  return false;
}

bool isLineEnd(int c) { return c == '\r' || c == '\n'; }

// Takes the comma or the line end (CR LF, CR or LF) that ends an item, if one is there.
void takeSeparator(Editor& ed, TextFile& file) {
  int c = peekFileByte(ed, file);
  if (c == ',' || c == '\n') {
    readFileByte(ed, file);
  } else if (c == '\r') {
    readFileByte(ed, file);
    if (peekFileByte(ed, file) == '\n') readFileByte(ed, file);
  }
}

// The blanks before an item; a file of nothing but blanks must not be read to its end.
bool skipBlanks(Editor& ed, TextFile& file) {
  for (std::size_t skipped = 0; peekFileByte(ed, file) == ' '; ++skipped) {
    if (skipped >= MaxItemLength) return false;
    readFileByte(ed, file);
  }
  return true;
}

bool readQuoted(Editor& ed, TextFile& file, std::string& item) {
  readFileByte(ed, file);  // the opening quote
  for (;;) {
    int c = readFileByte(ed, file);
    if (c < 0) return readFailure(ed);  // no closing quote before the end
    if (c == '"') {
      std::string blanks;
      while (peekFileByte(ed, file) == ' ') {
        blanks += ' ';
        readFileByte(ed, file);
        if (item.size() + blanks.size() > MaxItemLength) return readFailure(ed);
      }
      int next = peekFileByte(ed, file);
      if (next < 0 || next == ',' || isLineEnd(next)) {
        takeSeparator(ed, file);
        return true;
      }
      // Not the end: the quote is part of the text, as the writer left it.
      item += '"';
      item += blanks;
    } else {
      item += static_cast<char>(c);
    }
    if (item.size() > MaxItemLength) return readFailure(ed);
  }
}

bool readUnquoted(Editor& ed, TextFile& file, std::string& item) {
  for (int c = peekFileByte(ed, file); c >= 0 && c != ',' && !isLineEnd(c);
       c = peekFileByte(ed, file)) {
    item += static_cast<char>(c);
    readFileByte(ed, file);
    if (item.size() > MaxItemLength) return readFailure(ed);
  }
  takeSeparator(ed, file);
  item = trim(item);
  return true;
}

bool parseRoomNumber(const std::string& text, std::int16_t& number) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return false;
  long value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
    if (value > 32768) return false;
  }
  if (negative) value = -value;
  if (value > 32767) return false;
  number = static_cast<std::int16_t>(value);
  return true;
}

// Shows the read-failure message for room r and cuts the map down to the rooms before it.
void handleReadFailure(Editor& ed, int r, int headerCount) {
  Console& con = ed.console;
  ed.state.roomCount = static_cast<std::int16_t>(r - 1);
  showPrompt(con, "Error reading Line" + numberText(r) +
                      " from data file. Setting Maximum # of Rooms to" + numberText(r - 1) +
                      " from " + numberText(headerCount) + ".");
  showMessage(con, "Press any key to continue:");
  ed.state.answer = getAnswer(con, "");
}

bool readRoom(Editor& ed, TextFile& file, int r) {
  RoomTable& rooms = ed.rooms;
  if (!readStringItem(ed, file, rooms.description[r])) return false;
  if (!readStringItem(ed, file, rooms.exits[r])) return false;
  for (int d = 1; d <= 6; ++d) {
    if (!readNumberItem(ed, file, rooms.links[r][d])) return false;
  }
  return true;
}

}  // namespace

std::string mapFileText(const Editor& ed) {
  std::string text = headerLine(ed);
  for (int r = 1; r <= lastRoomWritten(ed); ++r) text += roomLine(ed.rooms, r);
  return text;
}

bool writeMapFile(Editor& ed, TextFile& file) {
  if (!writeFile(ed, file, headerLine(ed))) return false;
  for (int r = 1; r <= lastRoomWritten(ed); ++r) {
    if (!writeFile(ed, file, roomLine(ed.rooms, r))) return false;
  }
  return true;
}

bool readStringItem(Editor& ed, TextFile& file, std::string& item) {
  item.clear();
  if (!skipBlanks(ed, file)) return readFailure(ed);
  int c = peekFileByte(ed, file);
  if (c < 0) return readFailure(ed);
  return c == '"' ? readQuoted(ed, file, item) : readUnquoted(ed, file, item);
}

bool readNumberItem(Editor& ed, TextFile& file, std::int16_t& number) {
  if (!skipBlanks(ed, file) || peekFileByte(ed, file) == '"') return readFailure(ed);
  std::string text;
  if (!readStringItem(ed, file, text)) return false;
  if (!parseRoomNumber(text, number)) return readFailure(ed);
  return true;
}

void readMapFile(Editor& ed, TextFile& file, const std::string& name) {
  Console& con = ed.console;
  ed.state.mapName = name;
  std::string title;
  if (readStringItem(ed, file, title)) {
    ed.state.mapTitle = title;
    readNumberItem(ed, file, ed.state.roomCount);
  }
  showPrompt(con, "Reading in " + name + ", \"" + ed.state.mapTitle + "\", " +
                      numberText(ed.state.roomCount) + " Rooms.");
  const int headerCount = ed.state.roomCount;
  const int last = std::clamp(headerCount, 0, MaxRooms);
  bool complete = true;
  for (int r = 1; r <= last && complete; ++r) {
    goMessageRow(con);
    setCursorColumn(con, 4);
    writeText(con, "Room ");
    writeNumber(con, r);
    complete = readRoom(ed, file, r);
    if (complete) {
      ed.state.currentRoom = 1;
    } else {
      handleReadFailure(ed, r, headerCount);
    }
  }
  // The table ends at room 300; a bigger map is cut there like a file that ends early.
  if (complete && headerCount > MaxRooms) handleReadFailure(ed, MaxRooms + 1, headerCount);
  if (headerCount < 0) ed.state.roomCount = 0;
  closeFile(ed, file);
}

}  // namespace tarvo
