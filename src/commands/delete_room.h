#pragma once
#include <string>

#include "editor/editor.h"

namespace tarvo {

void DeleteRoom(Editor& ed);

}  // namespace tarvo
