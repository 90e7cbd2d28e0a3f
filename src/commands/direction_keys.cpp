#include "commands/direction_keys.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>

namespace tarvo {
namespace {

using namespace keys;

// The keys that give one direction.
struct DirectionKeys {
  Direction direction;
  Key keys[7];
  std::size_t count = 0;

  constexpr DirectionKeys(Direction d, std::initializer_list<Key> list) : direction(d), keys{} {
    for (Key k : list) keys[count++] = k;
  }
  constexpr bool has(Key k) const { return std::find(keys, keys + count, k) != keys + count; }
};

// Tested in this order; within a row any key matches.
// clang-format off
constexpr DirectionKeys DirectionKeyRows[] = {
    {Direction::North, {Up, AltN, '8', ctrl('E')}},
    {Direction::South, {Down, AltS, '2', ctrl('X')}},
    {Direction::West, {Left, AltW, '4', ctrl('S')}},
    {Direction::East, {Right, AltE, '6', ctrl('D')}},
    {Direction::Up, {PgUp, AltU, '9', ctrl('R')}},
    {Direction::Down, {PgDn, End, AltD, '1', '3', ctrl('C'), ctrl('Z')}},
};
// clang-format on

}  // namespace

TARVO_KEY_PATH std::optional<Direction> directionOfKey(Key key) {
  for (const DirectionKeys& row : DirectionKeyRows) {
    if (row.has(key)) return row.direction;
  }
  return std::nullopt;
}

std::span<const Key> directionKeys(Direction d) {
  for (const DirectionKeys& row : DirectionKeyRows) {
    if (row.direction == d) return {row.keys, row.count};
  }
  return {};
}

TARVO_KEY_PATH DirectionKey readDirectionKey(Editor& ed) {
  const Key key = nextCommandKey(ed.console);
  return {key, directionOfKey(key)};
}

}  // namespace tarvo
