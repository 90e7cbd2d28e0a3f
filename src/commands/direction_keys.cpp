#include "commands/direction_keys.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>

#include "screen/key.h"

namespace tarvo {
namespace {

using namespace keys;

// The keys that give one direction.
struct DirectionKeys {
  char letter;
  Key keys[7];
  std::size_t count = 0;

  constexpr DirectionKeys(char l, std::initializer_list<Key> list) : letter(l), keys{} {
    for (Key k : list) keys[count++] = k;
  }
  constexpr bool has(Key k) const { return std::find(keys, keys + count, k) != keys + count; }
};

// Tested in this order; within a row any key matches.
// clang-format off
constexpr DirectionKeys DirectionTable[] = {
    {'N', {Up, AltN, '8', ctrl('E')}},
    {'S', {Down, AltS, '2', ctrl('X')}},
    {'W', {Left, AltW, '4', ctrl('S')}},
    {'E', {Right, AltE, '6', ctrl('D')}},
    {'U', {PgUp, AltU, '9', ctrl('R')}},
    {'D', {End, PgDn, AltD, '1', '3', ctrl('C'), ctrl('Z')}},
};
// clang-format on

std::string directionOf(Key key) {
  for (const DirectionKeys& row : DirectionTable) {
    if (row.has(key)) return std::string(1, row.letter);
  }
  return "";
}

}  // namespace

void readDirectionKey(Editor& ed) {
  Key key = nextCommandKey(ed.console);
  ed.directionLetter = directionOf(key);
  ed.commandKey = key.isOrdinary() ? std::string(1, static_cast<char>(key.code())) : "";
}

}  // namespace tarvo
