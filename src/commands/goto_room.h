#pragma once
#include "editor/editor.h"

namespace tarvo {

void GotoRoom(Editor& ed);

}  // namespace tarvo
