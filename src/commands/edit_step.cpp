#include "commands/edit_step.h"

#include "commands/command_dialogue.h"
#include "commands/map_keeping.h"
#include "screen/prompt_rows.h"

namespace tarvo {

TARVO_KEY_PATH StepStart startStep(const Editor& ed) {
  return {ed.state.currentRoom, ed.history.revision, ed.console.scrolls};
}

TARVO_KEY_PATH StepEnd endStep(Editor& ed, const StepStart& start) {
  StepEnd end;
  end.recorded = recordNamedChange(ed, start.room);
  end.moved = ed.history.revision != start.revision;
  keepRecovery(ed, start.revision);
  clearPromptRows(ed.console);
  end.scrolled = ed.console.scrolls != start.scrolls;
  return end;
}

}  // namespace tarvo
