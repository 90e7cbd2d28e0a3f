#include <cstdio>
#include <cstdlib>
#include <optional>

#include "commands/command_dialogue.h"
#include "commands/command_table.h"
#include "commands/direction_keys.h"
#include "commands/edit_step.h"
#include "commands/map_keeping.h"
#include "editor/exit_screen.h"
#include "editor/main_screen.h"
#include "model/edit_history.h"
#include "model/map_invariants.h"
#include "screen/prompt_rows.h"

namespace tarvo {
namespace {

// A direction key moves through the current room's exit that way, when it has one.
void moveThroughExit(Editor& ed, std::optional<Direction> direction) {
  // A link a damaged file brought in that names no room is never followed.
  const int there = direction ? exitTarget(ed.rooms, ed.state.currentRoom, *direction) : 0;
  if (there == 0) return;
  ed.state.currentRoom = static_cast<std::int16_t>(there);
  showRoomView(ed, there);
}

#ifdef TARVO_CHECKS
// Debug builds stop at once when a pass left the map inconsistent, or changed it without
// naming the change, so that undo would not know of it; tests catch both. A map that a test
// changed by hand between passes is not the history's to know.
void checkInvariants(const Editor& ed, bool tracked) {
  std::string violation = invariantViolation(ed);
  if (violation.empty() && tracked && !matchesHistory(ed.history, ed)) {
    violation = "a change that was not named for undo";
  }
  if (violation.empty()) return;
  std::fprintf(stderr, "tarvo: broken map after a command: %s\n", violation.c_str());
  std::abort();
}
#endif

bool hasRoom(const Editor& ed) { return ed.state.currentRoom > 0; }

}  // namespace

// TARVO_KEY_PATH marks the functions an arrow key runs through, from the terminal's read to its
// write. They lie side by side in a section of their own: at typing pace a key finds them gone
// cold from the caches, and the terminal device asks for all of their code as the key arrives.
TARVO_KEY_PATH void mainLoopPass(Editor& ed) {
  // A map that was never loaded (tests build theirs in place) starts its history here.
  if (!ed.history.started) startHistory(ed.history, ed);
#ifdef TARVO_CHECKS
  const bool tracked = matchesHistory(ed.history, ed);
#endif
  const StepStart step = startStep(ed);
  // A command is one key and nothing is typed on the map: a cursor there would only blink in
  // the corner the last pass left it in. Questions and typed lines show it where they take keys.
  ed.console.hideCursor = true;
  const DirectionKey read = readDirectionKey(ed);
  ed.console.hideCursor = false;
  // A key is a direction or a command, never both: no command key moves, no direction runs.
  moveThroughExit(ed, read.direction);
  const Command* command = commandFor(read.key);
  if (command && (!command->needsRoom || hasRoom(ed)) &&
      !(command->changesMap && refuseReadOnly(ed))) {
    command->run(ed);
  }
  // The changes of one pass are one step, under the name the commands gave it. A typed line
  // long enough to run past row 24 scrolls the screen as it is echoed; the main screen comes
  // back whole before the next key.
  if (endStep(ed, step).scrolled) redrawMainScreen(ed);
#ifdef TARVO_CHECKS
  checkInvariants(ed, tracked);
#endif
}

TARVO_KEY_PATH void runMainLoop(Editor& ed) {
  while (!ed.state.quitFlag) mainLoopPass(ed);
  setColours(ed.console, 7, 0);
  showExitScreen(ed);
}

}  // namespace tarvo
