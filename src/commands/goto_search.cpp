#include "commands/goto_search.h"

#include <algorithm>

#include "commands/command_dialogue.h"
#include "commands/room_search.h"
#include "core/main_screen.h"
#include "screen/number_entry.h"
#include "screen/prompt_rows.h"

namespace tarvo {
namespace {

// A one-key y/N question whose answer is echoed behind it.
std::string askNo(Editor& ed, const std::string& question) {
  showMessage(ed.console, question);
  return askAndEcho(ed, "NY");
}

}  // namespace

void GotoRoom(Editor& ed) {
  Console& con = ed.console;
  goPromptRow(con);
  showPrompt(con, "Enter Room Number: [1 - " + bareNumber(ed.state.roomCount) + "] ");
  std::string line = readLine(con, "", true);
  clearPromptRow(con);
  std::int32_t n = numberEntry(line, Rounding::HalfEven);
  if (n < 1 || n > ed.state.roomCount || !isRoomNumber(n)) return;
  ed.state.currentRoom = static_cast<std::int16_t>(n);
  showRoomView(ed, n);
}

void SearchDescriptions(Editor& ed) {
  Console& con = ed.console;
  showPrompt(con, "Enter Text to search for: ");
  std::string wanted = readLine(con, "", true);
  clearPromptRow(con);
  if (wanted.empty()) return;

  bool goOn = true;
  bool foundAny = false;
  bool moved = false;
  const int last = std::min<int>(ed.state.roomCount, MaxRooms);
  for (int room = 1; room <= last && goOn; ++room) {
    if (!descriptionMatches(ed.rooms.description[room], wanted)) continue;
    foundAny = true;
    showMatch(ed, room);
    goMessageRow(con);
    if (askNo(ed, "Search for more matches (y/N)? ") == "Y") continue;
    goOn = false;
    clearMessageRow(con);
    if (askNo(ed, "Do you want to move to this room (y/N)? ") == "Y") {
      ed.state.currentRoom = static_cast<std::int16_t>(room);
      moved = true;
      showRoomView(ed, room);
    }
  }

  if (!foundAny) {
    showMessage(con, "No matching area found. Press any key.");
    waitForAnyKey(con);
  } else if (!moved) {
    showMessage(con, "No more matching area(s) found. Press any key.");
    waitForAnyKey(con);
  }
  clearPromptRows(con);
}

}  // namespace tarvo
