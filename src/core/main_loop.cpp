#include <cstdio>
#include <cstdlib>

#include "commands/add_room.h"
#include "commands/connections.h"
#include "commands/delete_room.h"
#include "commands/direction_keys.h"
#include "commands/edit_texts.h"
#include "commands/goto_room.h"
#include "commands/open_map.h"
#include "commands/save_map.h"
#include "commands/search_descriptions.h"
#include "editor/exit_screen.h"
#include "editor/main_screen.h"
#include "model/map_invariants.h"
#include "screen/prompt_rows.h"
#include "text/text.h"

namespace tarvo {
namespace {

// A direction key moves through the current room's exit that way, when it has one.
void moveThroughExit(Editor& ed) {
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

void mainLoopPass(Editor& ed) {
  const long scrollsBefore = ed.console.scrolls;
  // A command is one key and nothing is typed on the map: a cursor there would only blink in
  // the corner the last pass left it in. Questions and typed lines show it where they take keys.
  ed.console.hideCursor = true;
  readDirectionKey(ed);
  ed.console.hideCursor = false;
  ed.commandKey = upperCase(ed.commandKey);
  moveThroughExit(ed);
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
