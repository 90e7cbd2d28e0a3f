#pragma once
#include <string>

#include "editor/editor.h"

namespace tarvo {

// The whole run: start-up, the start-up load, the main loop. Ends by throwing ProgramEnd.
[[noreturn]] void runTarvo(Editor& ed, const std::string& commandTail);
// The map name the command line asks for ("" , "?" or "/?" ask for help).
std::string examineCommandLine(const std::string& commandTail);

}  // namespace tarvo
