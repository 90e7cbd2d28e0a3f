#include "commands/room_number_prompt.h"

#include "screen/prompt_rows.h"

namespace tarvo {

std::int32_t askRoomNumber(Editor& ed, Rounding rounding) {
  showPrompt(ed.console, "Enter the room number, or 0 to abort:");
  return numberEntry(readLine(ed.console, "", true), rounding);
}

void refuse(Editor& ed, const std::string& message) {
  showMessage(ed.console, message);
  waitForAnyKey(ed.console);
  clearPromptRows(ed.console);
}

}  // namespace tarvo
