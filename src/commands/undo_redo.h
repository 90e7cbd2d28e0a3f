#pragma once
#include <functional>

#include "editor/editor.h"
#include "model/edit_history.h"

namespace tarvo {

// The [U] command: the last change made undone, with the current room and the room count it
// started from; the message row says which change it was.
void UndoChange(Editor& ed);
// Ctrl+Y: the last change undone made again.
void RedoChange(Editor& ed);
// The same on a screen of the caller's: show draws the map as the step left it, before the
// message row says which change it was. The step, or null when there was none.
const EditStep* undoChangeOn(Editor& ed, const std::function<void(const EditStep&)>& show);
const EditStep* redoChangeOn(Editor& ed, const std::function<void(const EditStep&)>& show);

}  // namespace tarvo
