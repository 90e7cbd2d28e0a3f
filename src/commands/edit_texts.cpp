#include "commands/edit_texts.h"

namespace tarvo {

void EditDescription(Editor&) {}
void ChangeTitle(Editor&) {}
void MakeNewMap(Editor&) {}

}  // namespace tarvo
