#include "core/main_loop.h"

#include <cstdio>
#include <cstdlib>

#include "commands/add_room.h"
#include "commands/connections.h"
#include "commands/delete_room.h"
#include "commands/edit_texts.h"
#include "commands/goto_search.h"
#include "core/invariants.h"
#include "core/main_screen.h"
#include "core/startup.h"
#include "screen/prompt_rows.h"
#include "storage/load_map.h"
#include "storage/save_map.h"

namespace tarvo {
namespace {

struct DirectionKeys {
  char letter;
  int scanCodes[4];  // extended keys; 0 ends the list
  int codes[4];      // ordinary keys; 0 ends the list
};

// Tested in this order; within a row any key matches.
constexpr DirectionKeys DirectionTable[6] = {
    {'N', {72, 49, 0}, {'8', 5, 0}},  {'S', {80, 31, 0}, {'2', 24, 0}},
    {'W', {75, 17, 0}, {'4', 19, 0}}, {'E', {77, 18, 0}, {'6', 4, 0}},
    {'U', {73, 22, 0}, {'9', 18, 0}}, {'D', {79, 81, 32}, {'1', '3', 3, 26}},
};
bool listed(const int (&list)[4], int code) {
  for (int c : list) {
    if (c != 0 && c == code) return true;
  }
  return false;
}

std::string directionOf(const std::string& key) {
  bool extended = key.size() == 2;
  int code = static_cast<unsigned char>(extended ? key[1] : key[0]);
  for (const DirectionKeys& row : DirectionTable) {
    if (extended ? listed(row.scanCodes, code) : listed(row.codes, code)) {
      return std::string(1, row.letter);
    }
  }
  return "";
}

void move(Editor& ed) {
  int here = ed.state.currentRoom;
  if (ed.directionLetter.empty() || !isRoomNumber(here)) return;
  if (ed.rooms.exits[here].find(ed.directionLetter[0]) == std::string::npos) return;
  int there = ed.rooms.links[here][directionIndex(ed.directionLetter)];
  // A link a damaged file brought in that names no room is never followed.
  if (!isRoomNumber(there)) return;
  ed.state.currentRoom = static_cast<std::int16_t>(there);
  showRoomView(ed, there);
}

#ifdef TARVO_CHECKS
// Debug builds stop at once when a pass left the map inconsistent, so tests catch it.
void checkInvariants(const Editor& ed) {
  std::string violation = invariantViolation(ed);
  if (violation.empty()) return;
  std::fprintf(stderr, "tarvo: broken map after a command: %s\n", violation.c_str());
  std::abort();
}
#endif

bool is(const Editor& ed, const char* key) { return ed.commandKey == key; }
bool hasRoom(const Editor& ed) { return ed.state.currentRoom > 0; }

}  // namespace

void readDirectionKey(Editor& ed) {
  std::string key = nextKey(ed.console);
  ed.directionLetter = directionOf(key);
  ed.commandKey = key.size() == 1 ? key : "";
}

void mainLoopPass(Editor& ed) {
  const long scrollsBefore = ed.console.scrolls;
  readDirectionKey(ed);
  ed.commandKey = upperCase(ed.commandKey);
  move(ed);
  if (is(ed, "N")) MakeNewMap(ed);
  if (is(ed, "Q") || is(ed, "\x1b")) QuitToDos(ed);
  if (is(ed, "G") && hasRoom(ed)) GotoRoom(ed);
  if (is(ed, "L") && hasRoom(ed)) SearchDescriptions(ed);
  if (is(ed, "A")) AddRoom(ed);
  if (is(ed, "C") && hasRoom(ed)) AddConnection(ed);
  if (is(ed, "R") && hasRoom(ed)) RemoveConnection(ed);
  if (is(ed, "S")) SaveMap(ed);
  if (is(ed, "O")) OpenLoadMap(ed);
  if (is(ed, "D") && hasRoom(ed)) DeleteRoom(ed);
  if (is(ed, "E") && hasRoom(ed)) EditDescription(ed);
  if (is(ed, "T")) ChangeTitle(ed);
  clearPromptRows(ed.console);
  // A typed line long enough to run past row 24 scrolls the screen as it is echoed; the
  // main screen comes back whole before the next key.
  if (ed.console.scrolls != scrollsBefore) redrawMainScreen(ed);
#ifdef TARVO_CHECKS
  checkInvariants(ed);
#endif
}

void runMainLoop(Editor& ed) {
  while (!ed.state.quitFlag) mainLoopPass(ed);
  setColours(ed.console, 7, 0);
  showExitScreen(ed);
}

}  // namespace tarvo
