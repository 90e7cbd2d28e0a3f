#include "storage/map_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <string_view>

#include "model/map_names.h"
#include "storage/posix_file.h"
#include "storage/safe_write.h"
#include "text/text.h"

namespace tarvo {

namespace {

std::string headerLine(const MapModel& map) {
  std::string line;
  headerLinePieces(map.state, [&line](std::string_view piece) { line += piece; });
  return line;
}

// Built in place: the recovery file builds every line of the map after each change.
void appendRoomLine(std::string& line, const RoomTable& rooms, int r) {
  roomLinePieces(rooms, r, [&line](std::string_view piece) { line += piece; });
}

std::string roomLine(const RoomTable& rooms, int r) {
  std::string line;
  line.reserve(rooms.description[r].size() + rooms.exits[r].size() + 48);
  appendRoomLine(line, rooms, r);
  return line;
}

int lastRoomWritten(const MapModel& map) { return std::min<int>(map.state.roomCount, MaxRooms); }

bool readFailure(FailureState& trap) {
  trap.errorFlag = true;
  trap.errorNumber = errors::InputPastEnd;
  return false;
}

bool isLineEnd(int c) { return c == '\r' || c == '\n'; }

// Takes the comma or the line end (CR LF, CR or LF) that ends an item, if one is there.
void takeSeparator(FailureState& trap, TextFile& file) {
  int c = peekFileByte(trap, file);
  if (c == ',' || c == '\n') {
    readFileByte(trap, file);
  } else if (c == '\r') {
    readFileByte(trap, file);
    if (peekFileByte(trap, file) == '\n') readFileByte(trap, file);
  }
}

// The blanks before an item; a file of nothing but blanks must not be read to its end.
bool skipBlanks(FailureState& trap, TextFile& file) {
  for (std::size_t skipped = 0; peekFileByte(trap, file) == ' '; ++skipped) {
    if (skipped >= MaxItemLength) return false;
    readFileByte(trap, file);
  }
  return true;
}

// Takes into item, in place from the buffer, the bytes before the next stop, a line end or
// 0x1A, and no more than make the item one byte too long; the byte reads take what stopped it.
void takeRun(TextFile& file, std::string& item, char stop) {
  const std::string_view rest = bufferedBytes(file);
  std::string_view run = rest.substr(0, MaxItemLength + 1 - item.size());
  // The stop is found first, so that the rarer stops are looked for only up to it.
  for (char end : {stop, '\r', '\n', static_cast<char>(EndOfFileMarker)}) {
    run = run.substr(0, run.find(end));
  }
  const std::size_t n = run.size();
  item.append(run);
  skipBufferedBytes(file, n);
}

bool readQuoted(FailureState& trap, TextFile& file, std::string& item) {
  readFileByte(trap, file);  // the opening quote
  for (;;) {
    takeRun(file, item, '"');
    if (item.size() > MaxItemLength) return readFailure(trap);
    int c = readFileByte(trap, file);
    if (c < 0) return readFailure(trap);  // no closing quote before the end
    if (c == '"') {
      std::string blanks;
      while (peekFileByte(trap, file) == ' ') {
        blanks += ' ';
        readFileByte(trap, file);
        if (item.size() + blanks.size() > MaxItemLength) return readFailure(trap);
      }
      int next = peekFileByte(trap, file);
      if (next < 0 || next == ',' || isLineEnd(next)) {
        takeSeparator(trap, file);
        return true;
      }
      // Not the end: the quote is part of the text, as the writer left it.
      item += '"';
      item += blanks;
    } else {
      item += static_cast<char>(c);
    }
    if (item.size() > MaxItemLength) return readFailure(trap);
  }
}

bool readUnquoted(FailureState& trap, TextFile& file, std::string& item) {
  for (;;) {
    takeRun(file, item, ',');
    if (item.size() > MaxItemLength) return readFailure(trap);
    const int c = peekFileByte(trap, file);
    if (c < 0 || c == ',' || isLineEnd(c)) break;
    item += static_cast<char>(c);
    readFileByte(trap, file);
    if (item.size() > MaxItemLength) return readFailure(trap);
  }
  takeSeparator(trap, file);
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

bool readRoom(MapModel& map, TextFile& file, int r) {
  RoomTable& rooms = map.rooms;
  FailureState& trap = map.failure;
  if (!readStringItem(trap, file, rooms.description[r])) return false;
  if (!readStringItem(trap, file, rooms.exits[r])) return false;
  for (Direction d : AllDirections) {
    if (!readNumberItem(trap, file, rooms.link(r, d))) return false;
  }
  return true;
}

}  // namespace

bool openMapFile(FailureState& trap, TextFile& file, const ResolvedName& found,
                 const FolderListing* listing) {
  removeStaleTemporaries(listingOf(folderOf(followLinks(found.path)), listing));
  if (!openFile(trap, file, found, OpenMode::Read)) return false;
  struct stat st;
  if (::fstat(file.fd.get(), &st) == 0 && S_ISREG(st.st_mode)) return true;
  file = TextFile{};
  trap.errorFlag = true;
  trap.errorNumber = errors::PathFileAccessError;
  return false;
}

bool openMapFile(FailureState& trap, TextFile& file, const std::string& name,
                 const FolderListing* listing) {
  return openMapFile(trap, file, resolveName(name), listing);
}

std::vector<std::string> mapFileLines(const MapModel& map) {
  std::vector<std::string> lines(MaxRooms + 1);
  lines[0] = headerLine(map);
  for (int r = 1; r <= lastRoomWritten(map); ++r) lines[r] = roomLine(map.rooms, r);
  return lines;
}

std::string mapFileText(const MapModel& map) {
  std::string text = headerLine(map);
  for (int r = 1; r <= lastRoomWritten(map); ++r) appendRoomLine(text, map.rooms, r);
  return text;
}

bool writeMapFile(FailureState& trap, const MapModel& map, TextFile& file) {
  // One pass through a buffer: the lines reach the file in as few writes as they fit.
  file.buffered = true;
  if (!writeFile(trap, file, headerLine(map))) return false;
  for (int r = 1; r <= lastRoomWritten(map); ++r) {
    if (!writeFile(trap, file, roomLine(map.rooms, r))) return false;
  }
  return flushFile(trap, file);
}

bool readStringItem(FailureState& trap, TextFile& file, std::string& item) {
  item.clear();
  if (!skipBlanks(trap, file)) return readFailure(trap);
  int c = peekFileByte(trap, file);
  if (c < 0) return readFailure(trap);
  return c == '"' ? readQuoted(trap, file, item) : readUnquoted(trap, file, item);
}

bool readNumberItem(FailureState& trap, TextFile& file, std::int16_t& number) {
  // Almost every number is digits and then a comma or a line end, all in the buffer: read
  // in place. Anything else takes the item's way below, which says the same of these.
  const std::string_view rest = bufferedBytes(file);
  std::size_t digits = 0;
  int value = 0;
  for (; digits < rest.size() && digits < 5 && rest[digits] >= '0' && rest[digits] <= '9';
       ++digits) {
    value = value * 10 + (rest[digits] - '0');
  }
  if (digits > 0 && digits < rest.size() && (rest[digits] == ',' || isLineEnd(rest[digits])) &&
      value <= 32767) {
    skipBufferedBytes(file, digits);
    takeSeparator(trap, file);
    number = static_cast<std::int16_t>(value);
    return true;
  }
  if (!skipBlanks(trap, file) || peekFileByte(trap, file) == '"') return readFailure(trap);
  std::string text;
  if (!readStringItem(trap, file, text)) return false;
  if (!parseRoomNumber(text, number)) return readFailure(trap);
  return true;
}

MapReadResult readMapFile(MapModel& map, TextFile& file, const std::string& name,
                          const MapReadProgress& progress) {
  FailureState& trap = map.failure;
  trap.errorFlag = false;
  map.state.mapName = name;
  // The map is now this file's; a later save compares the file with what was read here.
  map.diskStamp = file.fd ? stampOfOpenFile(file.fd.get()) : FileStamp{};
  map.rescueFile.clear();
  std::string title;
  if (readStringItem(trap, file, title)) {
    map.state.mapTitle = title;
    readNumberItem(trap, file, map.state.roomCount);
  }
  if (progress.headerRead) progress.headerRead(map.state);
  MapReadResult result;
  result.headerCount = map.state.roomCount;
  const int last = std::clamp(result.headerCount, 0, MaxRooms);
  for (int r = 1; r <= last && result.failedRoom == 0; ++r) {
    if (progress.roomStarted) progress.roomStarted(r);
    if (readRoom(map, file, r)) {
      map.state.currentRoom = 1;
    } else {
      result.failedRoom = r;
    }
  }
  // The table ends at room 300; a bigger map is cut there like a file that ends early.
  if (result.failedRoom == 0 && result.headerCount > MaxRooms) result.failedRoom = MaxRooms + 1;
  // The map is cut down to the rooms before the one that failed.
  if (result.failedRoom != 0)
    map.state.roomCount = static_cast<std::int16_t>(result.failedRoom - 1);
  if (result.headerCount < 0) map.state.roomCount = 0;
  closeFile(trap, file);
  return result;
}

namespace {

std::string mapTextOf(TextFile& file) {
  auto map = std::make_unique<MapModel>();
  readMapFile(*map, file, "");
  return mapFileText(*map);
}

}  // namespace

std::string normalMapText(std::string bytes) {
  TextFile file = memoryFile(std::move(bytes));
  return mapTextOf(file);
}

std::optional<std::string> mapTextOfFile(const std::string& name) {
  FailureState trap;
  TextFile file;
  if (!openMapFile(trap, file, name)) return std::nullopt;
  return mapTextOf(file);
}

}  // namespace tarvo
