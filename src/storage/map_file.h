#pragma once
#include <string>

#include "core/editor.h"

namespace tarvo {

// The map in the file format: header line, then one line per room 1 to the room count,
// each ending in CR LF.
std::string mapFileText(const Editor& ed);

}  // namespace tarvo
