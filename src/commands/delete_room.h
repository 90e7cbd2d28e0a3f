#pragma once
#include <string>

#include "core/editor.h"

namespace tarvo {

void DeleteRoom(Editor& ed);

}  // namespace tarvo
