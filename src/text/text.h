#pragma once
#include <string>

namespace tarvo {

// Blanks cut from both ends (only the blank, as the maps' home system did).
std::string trim(const std::string& text);
// A blank or "-", then the digits: the form every number on the screen takes.
std::string numberText(int number);
// numberText without its leading blank: the digits alone.
std::string bareNumber(int number);
std::string upperCase(std::string text);  // only a to z change

}  // namespace tarvo
