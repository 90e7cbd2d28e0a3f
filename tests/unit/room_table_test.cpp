#include "model/room_table.h"

#include <gtest/gtest.h>

#include <memory>

namespace tarvo {
namespace {

TEST(RoomTable, DirectionTables) {
  struct Case {
    char letter;
    int index;
    char opposite;
  } cases[] = {{'N', 1, 'S'}, {'S', 2, 'N'},  {'W', 3, 'E'},  {'E', 4, 'W'},   {'U', 5, 'D'},
               {'D', 6, 'U'}, {'n', 0, '\0'}, {' ', 0, '\0'}, {'\0', 0, '\0'}, {'X', 0, '\0'}};
  for (const Case& c : cases) {
    EXPECT_EQ(directionIndex(c.letter), c.index) << c.letter;
    EXPECT_EQ(letterOfDirection(oppositeIndex(directionIndex(c.letter))), c.opposite) << c.letter;
    if (c.index) {
      EXPECT_EQ(letterOfDirection(c.index), c.letter);
      EXPECT_EQ(letterOfDirection(oppositeIndex(c.index)), c.opposite);
    }
  }
  for (Direction d : AllDirections) {
    EXPECT_EQ(directionAt(indexOf(d)), d);
    EXPECT_EQ(directionOfLetter(letterOf(d)), d);
    EXPECT_EQ(opposite(opposite(d)), d);
    EXPECT_NE(opposite(d), d);
  }
  for (int index : {-1, 0, 7, 255}) EXPECT_EQ(directionAt(index), std::nullopt) << index;
}

TEST(RoomTable, RebuildExitsInDirectionOrder) {
  auto rooms = std::make_unique<RoomTable>();
  rooms->exits[5] = "DN";
  rebuildExits(*rooms, 5);
  EXPECT_EQ(rooms->exits[5], "");
  for (int d = 6; d >= 1; --d) rooms->links[5][d] = 9;
  rebuildExits(*rooms, 5);
  EXPECT_EQ(rooms->exits[5], "NSWEUD");
  rooms->links[5][2] = 0;
  rooms->links[5][5] = -3;  // a damaged link is still a link
  rebuildExits(*rooms, 5);
  EXPECT_EQ(rooms->exits[5], "NWEUD");
}

TEST(RoomTable, InUseAndFree) {
  auto rooms = std::make_unique<RoomTable>();
  EXPECT_FALSE(roomInUse(*rooms, 3));
  EXPECT_TRUE(roomFree(*rooms, 3));
  rooms->links[3][4] = 2;  // linked but undescribed
  EXPECT_FALSE(roomInUse(*rooms, 3));
  EXPECT_FALSE(roomFree(*rooms, 3));
  rooms->description[4] = " ";
  EXPECT_TRUE(roomInUse(*rooms, 4));
  for (int outside : {0, -1, 301, 32767}) {
    EXPECT_FALSE(roomInUse(*rooms, outside));
    EXPECT_FALSE(roomFree(*rooms, outside));
    EXPECT_FALSE(isRoomNumber(outside));
  }
  EXPECT_FALSE(hasFreeLink(*rooms, 301));
}

TEST(RoomTable, ClearingRanges) {
  auto rooms = std::make_unique<RoomTable>();
  for (int r = 1; r <= MaxRooms; ++r) {
    rooms->description[r] = "x";
    rooms->exits[r] = "N";
    rooms->links[r][1] = 1;
  }
  clearRooms(*rooms, 301, 300);
  EXPECT_EQ(rooms->description[300], "x");
  clearRooms(*rooms, 5, 4);
  EXPECT_EQ(rooms->description[5], "x");
  clearRooms(*rooms, 0, 2);  // room 0 is never written
  EXPECT_TRUE(roomFree(*rooms, 1));
  EXPECT_TRUE(roomFree(*rooms, 2));
  EXPECT_TRUE(rooms->exits[2].empty());
  EXPECT_EQ(rooms->description[3], "x");
  EXPECT_TRUE(rooms->description[0].empty());
  EXPECT_EQ(rooms->links[0][1], 0);
}

}  // namespace
}  // namespace tarvo
