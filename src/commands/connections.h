#pragma once
#include <string>

#include "editor/editor.h"

namespace tarvo {

void AddConnection(Editor& ed);
void RemoveConnection(Editor& ed);

}  // namespace tarvo
