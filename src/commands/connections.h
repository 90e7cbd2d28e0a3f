#pragma once
#include <string>

#include "core/editor.h"

namespace tarvo {

void AddConnection(Editor& ed);
void RemoveConnection(Editor& ed);

}  // namespace tarvo
