#include "commands/direction_keys.h"

namespace tarvo {
namespace {

struct DirectionKeys {
  char letter;
  int scanCodes[4];  // extended keys; 0 ends the list
  int codes[4];      // ordinary keys; 0 ends the list
};

// Tested in this order; within a row any key matches.
constexpr DirectionKeys DirectionTable[6] = {
    {'N', {72, 49, 0}, {'8', 5, 0}},  {'S', {80, 31, 0}, {'2', 24, 0}},
    {'W', {75, 17, 0}, {'4', 19, 0}}, {'E', {77, 18, 0}, {'6', 4, 0}},
    {'U', {73, 22, 0}, {'9', 18, 0}}, {'D', {79, 81, 32}, {'1', '3', 3, 26}},
};
bool listed(const int (&list)[4], int code) {
  for (int c : list) {
    if (c != 0 && c == code) return true;
  }
  return false;
}

std::string directionOf(const std::string& key) {
  bool extended = key.size() == 2;
  int code = static_cast<unsigned char>(extended ? key[1] : key[0]);
  for (const DirectionKeys& row : DirectionTable) {
    if (extended ? listed(row.scanCodes, code) : listed(row.codes, code)) {
      return std::string(1, row.letter);
    }
  }
  return "";
}

}  // namespace

void readDirectionKey(Editor& ed) {
  std::string key = nextKey(ed.console);
  ed.directionLetter = directionOf(key);
  ed.commandKey = key.size() == 1 ? key : "";
}

}  // namespace tarvo
