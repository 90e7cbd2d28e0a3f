#include "commands/command_dialogue.h"

#include "screen/prompt_rows.h"

namespace tarvo {

std::int32_t askRoomNumber(Editor& ed, Rounding rounding) {
  showPrompt(ed.console, "Enter the room number, or 0 to abort:");
  return numberEntry(readLine(ed.console, "", true), rounding);
}

std::string ask(Editor& ed, const std::string& choices) {
  ed.state.answer = getAnswer(ed.console, choices);
  return ed.state.answer;
}

std::string askAndEcho(Editor& ed, const std::string& choices) {
  std::string answer = ask(ed, choices);
  writeText(ed.console, answer);
  return answer;
}

void nameChange(Editor& ed, const std::string& name) {
  if (ed.changeName.empty()) ed.changeName = name;
}

void refuse(Editor& ed, const std::string& message) {
  showMessage(ed.console, message);
  waitForAnyKey(ed.console);
  clearPromptRows(ed.console);
}

}  // namespace tarvo
