#pragma once
#include <string>

#include "core/editor.h"

namespace tarvo {

void AddRoom(Editor& ed);

}  // namespace tarvo
