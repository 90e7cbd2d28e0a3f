#pragma once
#include <string>

#include "editor/editor.h"

namespace tarvo {

void EditDescription(Editor& ed);
void ChangeTitle(Editor& ed);
void MakeNewMap(Editor& ed);

}  // namespace tarvo
