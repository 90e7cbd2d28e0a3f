#pragma once
#include <gtest/gtest.h>

#include <algorithm>

#include <string>

#include "core/editor.h"

namespace tarvo {

// The rules every command keeps for the room table: exits agree with links, rooms above the
// room count are empty, room 0 is never written, and every link names a room of the map.
inline ::testing::AssertionResult roomTableInvariantsHold(const Editor& ed) {
  const RoomTable& rooms = ed.rooms;
  const int count = ed.state.roomCount;
  for (int r = 0; r <= MaxRooms; ++r) {
    const std::string& exits = rooms.exits[r];
    if (rooms.links[r][0] != 0) {
      return ::testing::AssertionFailure() << "room " << r << " has a link in direction 0";
    }
    for (char c : exits) {
      if (directionIndex(c) == 0) {
        return ::testing::AssertionFailure()
               << "room " << r << " exits \"" << exits << "\" holds '" << c << "'";
      }
    }
    for (int d = 1; d <= 6; ++d) {
      const char letter = directionLetter(d);
      const auto times = std::count(exits.begin(), exits.end(), letter);
      const int link = rooms.links[r][d];
      if (times != (link != 0 ? 1 : 0)) {
        return ::testing::AssertionFailure() << "room " << r << " exits \"" << exits
                                             << "\" disagree with link " << letter << "=" << link;
      }
      if (link != 0 && (link < 1 || link > count)) {
        return ::testing::AssertionFailure()
               << "room " << r << " link " << letter << "=" << link << " is outside 1.." << count;
      }
    }
    if ((r == 0 || r > count) && (!rooms.description[r].empty() || !exits.empty())) {
      return ::testing::AssertionFailure() << "room " << r << " should be empty (room count "
                                           << count << ")";
    }
    if (r == 0) {
      for (int d = 1; d <= 6; ++d) {
        if (rooms.links[0][d] != 0) return ::testing::AssertionFailure() << "room 0 has a link";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace tarvo
