#pragma once

#include "editor/editor.h"

namespace tarvo {

// The [U] command: the last change made undone, with the current room and the room count it
// started from; the message row says which change it was.
void UndoChange(Editor& ed);
// Ctrl+Y: the last change undone made again.
void RedoChange(Editor& ed);

}  // namespace tarvo
