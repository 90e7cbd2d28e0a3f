#include "commands/connections.h"

namespace tarvo {

void AddConnection(Editor&) {}
void RemoveConnection(Editor&) {}

}  // namespace tarvo
