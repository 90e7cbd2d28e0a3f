#include "commands/goto_search.h"

namespace tarvo {

void GotoRoom(Editor&) {}
void SearchDescriptions(Editor&) {}

}  // namespace tarvo
