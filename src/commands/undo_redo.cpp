#include "commands/undo_redo.h"

#include "editor/main_screen.h"
#include "model/edit_history.h"
#include "screen/prompt_rows.h"

namespace tarvo {
namespace {

// The map is back as the step found or left it: the room view and the title bar show it, and
// the message row says what happened until a key is pressed.
void report(Editor& ed, const EditStep* step, const std::string& done, const std::string& nothing) {
  Console& con = ed.console;
  if (step) {
    showRoomView(ed, ed.state.currentRoom);
    drawTitleBar(ed);
  }
  showMessage(con, step ? done + step->name + ". Press any key." : nothing);
  waitForAnyKey(con);
}

}  // namespace

void UndoChange(Editor& ed) {
  report(ed, undoStep(ed.history, ed), "Undone: ", "Nothing to undo. Press any key.");
}

void RedoChange(Editor& ed) {
  report(ed, redoStep(ed.history, ed), "Redone: ", "Nothing to redo. Press any key.");
}

}  // namespace tarvo
