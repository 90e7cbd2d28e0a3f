#pragma once
#include <string>

#include "model/edit_history.h"
#include "model/editor_state.h"
#include "screen/console.h"

namespace tarvo {

// Everything one run of the editor holds: the map with its state, and the console it is
// edited on. main makes one, every test a fresh one.
struct Editor : MapModel {
  Console console;

  // Every change the map went through since it was loaded, for undo and redo.
  EditHistory history;
  // What the command running now calls its change; the main loop keeps the pass's change
  // under the first name it was given and then forgets the name.
  std::string changeName;
};

}  // namespace tarvo
