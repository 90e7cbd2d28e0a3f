#include "commands/command_dialogue.h"

#include "commands/map_keeping.h"
#include "editor/main_screen.h"
#include "model/edit_history.h"
#include "model/room_table.h"
#include "screen/prompt_rows.h"

namespace tarvo {

std::int32_t askRoomNumber(Editor& ed, Rounding rounding) {
  showPrompt(ed.console, "Enter the room number, or 0 to abort:");
  return numberEntry(readLine(ed.console, "", true), rounding);
}

std::optional<int> askRoomOfTable(Editor& ed, Rounding rounding) {
  const std::int32_t n = askRoomNumber(ed, rounding);
  if (n == 0) return std::nullopt;
  if (!isRoomNumber(n)) {
    refuse(ed, "Illegal room number. Press any key.");
    return std::nullopt;
  }
  return n;
}

namespace {

void showAt(Console& con, TextPlace place, const std::string& text) {
  switch (place) {
    case TextPlace::PromptRow: showPrompt(con, text); return;
    case TextPlace::MessageRow: showMessage(con, text); return;
    case TextPlace::Cursor: writeText(con, text); return;
  }
}

void echoAnswer(Console& con, Answer answer, Echo echo) {
  if (echo == Echo::On) writeText(con, std::string(1, answer.letter));
}

}  // namespace

bool askYesNo(Editor& ed, TextPlace place, const std::string& question, Default byDefault,
              Echo echo) {
  showAt(ed.console, place, question);
  keepChangeSoFar(ed);
  const Answer answer = getAnswer(ed.console, byDefault);
  echoAnswer(ed.console, answer, echo);
  return answer == Answer::yes();
}

Answer askMenu(Editor& ed, const std::string& menu, std::string_view letters, Echo echo) {
  showPrompt(ed.console, menu);
  Answer answer = askKey(ed);
  if (letters.find(answer.letter) == std::string_view::npos) answer = Answer::quit();
  echoAnswer(ed.console, answer, echo);
  return answer;
}

Answer askKey(Editor& ed) {
  keepChangeSoFar(ed);
  return getAnswer(ed.console);
}

void tell(Editor& ed, TextPlace place, const std::string& text) {
  showAt(ed.console, place, text);
  if (!ed.messageKeysGoOn) {
    askKey(ed);
    return;
  }
  ed.console.keyQueue.push_front(nextCommandKey(ed.console));
}

void nameChange(Editor& ed, const std::string& name) {
  if (ed.changeName.empty()) ed.changeName = name;
}

void markChanged(Editor& ed, const std::string& name) {
  ed.state.changedFlag = true;
  nameChange(ed, name);
}

RoomOnScreen currentRoomView(Editor& ed) {
  const int room = ed.state.currentRoom;
  return {room, [&ed, room] { showRoomView(ed, room); }};
}

TARVO_KEY_PATH bool recordNamedChange(Editor& ed, int roomBefore) {
  if (ed.changeName.empty()) return false;
  recordStep(ed.history, ed, ed.changeName, roomBefore);
  ed.changeName.clear();
  return true;
}

void refuse(Editor& ed, const std::string& message, TextPlace place) {
  tell(ed, place, message);
  clearPromptRows(ed.console);
}

std::string lineAboutFile(const std::string& before, const std::string& path,
                          const std::string& after) {
  constexpr std::size_t Room = 75;
  std::string line = before + path + after;
  if (line.size() <= Room) return line;
  const std::size_t over = line.size() - Room + 3;
  return over < path.size() ? before + "..." + path.substr(over) + after : line;
}

}  // namespace tarvo
