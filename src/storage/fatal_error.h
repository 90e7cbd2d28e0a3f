#pragma once
#include <string>

#include "core/editor.h"

namespace tarvo {

[[noreturn]] void fatalError(Editor& ed, const std::string& message);
[[noreturn]] void reportErrorNumber(Editor& ed, int number);

}  // namespace tarvo
