#include "commands/direction_choice.h"

#include "commands/direction_keys.h"
#include "screen/prompt_rows.h"
#include "text/text.h"

namespace tarvo {

int chooseDirection(Editor& ed, const std::function<bool(int)>& usable,
                    const std::string& abortText) {
  for (;;) {
    readDirectionKey(ed);
    ed.commandKey = upperCase(ed.commandKey);
    int d = directionIndex(ed.directionLetter);
    if (d != 0 && usable(d)) return d;
    if (ed.commandKey == "Q") {
      clearPromptRows(ed.console);
      showPrompt(ed.console, abortText);
      waitForAnyKey(ed.console);
      return 0;
    }
  }
}

bool inExits(const Editor& ed, int room, int direction) {
  return ed.rooms.exits[room].find(letterOfDirection(direction)) != std::string::npos;
}

bool directionFree(const Editor& ed, int room, int direction) {
  return ed.rooms.links[room][direction] == 0 && !inExits(ed, room, direction);
}

}  // namespace tarvo
