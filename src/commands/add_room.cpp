#include "commands/add_room.h"

#include <bitset>

#include "commands/command_dialogue.h"
#include "commands/direction_choice.h"
#include "commands/direction_keys.h"
#include "editor/main_screen.h"
#include "screen/prompt_rows.h"
#include "text/number_entry.h"
#include "text/text.h"

namespace tarvo {
namespace {

constexpr int NoRoom = 0;

std::string addRoomChange(int room) { return "Add Room" + numberText(room); }

// Row 24 is written without clearing it first, so the text lands from column 2 on a blank row.
void adjustedCountMessage(Editor& ed, int room) {
  Console& con = ed.console;
  ed.state.roomCount = static_cast<std::int16_t>(room);
  // The count stays raised even when the room is not added after all.
  nameChange(ed, addRoomChange(room));
  writeText(con, "Number of Rooms adjusted to");
  writeNumber(con, room);
  writeText(con, ". Press any key.");
  waitForAnyKey(con);
  clearMessageRow(con);
}

int typedRoomNumber(Editor& ed) {
  Console& con = ed.console;
  int n = askRoomNumber(ed, Rounding::HalfEven);
  if (n == 0) return NoRoom;
  if (n < 0 || n > MaxRooms) {
    refuse(ed, "Illegal room number. Press any key.");
    return NoRoom;
  }
  if (roomInUse(ed.rooms, n)) {
    refuse(ed, "Room already occupied. Press any key.");
    return NoRoom;
  }
  if (n > ed.state.roomCount) {
    goMessageRow(con);
    adjustedCountMessage(ed, n);
  }
  return n;
}

// The rooms some link leads to. Such a room is not empty, whatever its own fields say:
// handing it out would make two exits lead to one new room.
std::bitset<MaxRooms + 1> linkedRooms(const RoomTable& rooms) {
  std::bitset<MaxRooms + 1> linked;
  for (int r = 1; r <= MaxRooms; ++r) {
    for (int d = 1; d <= 6; ++d) {
      if (isRoomNumber(rooms.links[r][d])) linked.set(static_cast<std::size_t>(rooms.links[r][d]));
    }
  }
  return linked;
}

int searchedRoomNumber(Editor& ed) {
  Console& con = ed.console;
  const std::bitset<MaxRooms + 1> linked = linkedRooms(ed.rooms);
  int found = NoRoom;
  for (int r = 1; r <= MaxRooms && found == NoRoom; ++r) {
    if (roomFree(ed.rooms, r) && !linked.test(static_cast<std::size_t>(r))) found = r;
  }
  goMessageRow(con);
  if (found == NoRoom) {
    writeText(con, "No empty rooms found. Press any key.");
    waitForAnyKey(con);
    clearMessageRow(con);
  } else if (found > ed.state.roomCount) {
    adjustedCountMessage(ed, found);
  } else {
    writeText(con, "Empty room found at");
    writeNumber(con, found);
    writeText(con, ". Press any key.");
    waitForAnyKey(con);
  }
  return found;
}

// Up brings the description of the room the user stands in: a start for a room much like it.
std::string readDescription(Editor& ed) {
  showPrompt(ed.console, "Enter Room Description:");
  goMessageRow(ed.console);
  return readLine(ed.console, "", true, LineKind::MapText,
                  &ed.rooms.description[ed.state.currentRoom]);
}

void addSeparateRoom(Editor& ed, int room) {
  Console& con = ed.console;
  clearRoom(ed.rooms, room);
  showRoomView(ed, room);
  ed.rooms.description[room] = readDescription(ed);
  showRoomView(ed, room);
  ed.state.currentRoom = static_cast<std::int16_t>(room);
  ed.state.changedFlag = true;
  nameChange(ed, addRoomChange(room));
  clearPromptRows(con);
  showPrompt(con, "Room" + numberText(room) + " added. Press any key.");
  waitForAnyKey(con);
}

// Only a usable direction or Q ends the loop, so the key left behind matches no later command.
void addConnectingRoom(Editor& ed, int room) {
  Console& con = ed.console;
  RoomTable& rooms = ed.rooms;
  const int current = ed.state.currentRoom;
  clearPromptRows(con);
  showPrompt(con, "Press Direction to add Room, or Q to Quit:");
  const int direction = chooseDirection(
      ed, [&](int d) { return directionFree(ed, current, d); }, "Room aborted. Press any key.");
  if (direction == 0) return;

  clearRoom(rooms, room);
  rooms.description[room] = readDescription(ed);
  rooms.exits[current] += letterOfDirection(direction);
  rooms.links[current][direction] = static_cast<std::int16_t>(room);
  showRoomView(ed, current);
  ed.state.changedFlag = true;
  nameChange(ed, addRoomChange(room));
  clearPromptRows(con);

  const char opposite = oppositeLetter(letterOfDirection(direction));
  showPrompt(con, std::string("Do you want to add a ") + opposite +
                      " connection to the new room? (Y/n): ");
  std::string answer = ask(ed, "YN");
  writeText(con, answer);
  if (answer == "Y") {
    rooms.links[room][directionIndex(opposite)] = static_cast<std::int16_t>(current);
    rooms.exits[room] += opposite;
    showMessage(con, "Opposite connection added. Press any Key.");
  } else {
    showMessage(con, "Opposite connection not added. Press any Key.");
  }
  waitForAnyKey(con);
  showRoomView(ed, current);
}

}  // namespace

void AddRoom(Editor& ed) {
  Console& con = ed.console;
  char addMode = 'S';
  int room = NoRoom;
  if (ed.state.currentRoom <= 0) {
    room = 1;
    ed.state.currentRoom = 1;
    // A map of no rooms at all grows to hold room 1.
    if (ed.state.roomCount < 1) ed.state.roomCount = 1;
  } else {
    showPrompt(con, "Add A Room:  [S]eparate Room, [C]onnecting room or [Q]uit:");
    std::string answer = ask(ed, "");
    if (answer != "S" && answer != "C") answer = "Q";
    ed.state.answer = answer;
    writeText(con, answer);
    if (answer == "Q") return;
    addMode = answer[0];
    if (addMode == 'C' && !hasFreeLink(ed.rooms, ed.state.currentRoom)) {
      clearMessageRow(con);
      showMessage(con, "No available connections for current room. Press any Key.");
      waitForAnyKey(con);
      return;
    }
    showPrompt(con, "[E]nter a Room Number, or [A]utomatically find one, or [Q]uit:");
    answer = ask(ed, "");
    if (answer == "Q") return;
    room = answer == "E" ? typedRoomNumber(ed) : searchedRoomNumber(ed);
    if (room == NoRoom) return;
  }
  clearPromptRows(con);
  if (addMode == 'S') {
    addSeparateRoom(ed, room);
  } else {
    addConnectingRoom(ed, room);
  }
}

}  // namespace tarvo
