#include "text/text.h"

namespace tarvo {

std::string trim(const std::string& text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string numberText(int number) {
  if (number < 0) return "-" + std::to_string(-static_cast<long>(number));
  return " " + std::to_string(number);
}

std::string bareNumber(int number) { return trim(numberText(number)); }

std::string upperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace tarvo
