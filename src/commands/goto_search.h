#pragma once
#include <string>

#include "core/editor.h"

namespace tarvo {

void GotoRoom(Editor& ed);
void SearchDescriptions(Editor& ed);

}  // namespace tarvo
