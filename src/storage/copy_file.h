#pragma once
#include <string>

#include "core/editor.h"

namespace tarvo {

// Copies the text file source to dest line by line, each line ended by CR LF. Every
// failure ends the program through the fatal path; when it returns, dest is complete.
void Copyfile(Editor& ed, const std::string& source, const std::string& dest);

// The part of name up to and including its first "." followed by "BAK".
std::string backupName(const std::string& name);

}  // namespace tarvo
