#include "commands/goto_room.h"

#include "editor/main_screen.h"
#include "screen/prompt_rows.h"
#include "text/number_entry.h"
#include "text/text.h"

namespace tarvo {

std::optional<int> askGotoRoom(Editor& ed) {
  Console& con = ed.console;
  goPromptRow(con);
  showPrompt(con, "Enter Room Number: [1 - " + bareNumber(ed.state.roomCount) + "] ");
  std::string line = readLine(con, "", true);
  clearPromptRow(con);
  std::int32_t n = numberEntry(line, Rounding::HalfEven);
  if (n < 1 || n > ed.state.roomCount || !isRoomNumber(n)) return std::nullopt;
  return n;
}

void GotoRoom(Editor& ed) {
  const std::optional<int> n = askGotoRoom(ed);
  if (!n) return;
  ed.state.currentRoom = static_cast<std::int16_t>(*n);
  showRoomView(ed, *n);
}

}  // namespace tarvo
