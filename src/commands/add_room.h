#pragma once
#include <string>

#include "editor/editor.h"

namespace tarvo {

void AddRoom(Editor& ed);

}  // namespace tarvo
