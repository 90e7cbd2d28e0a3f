#include <gtest/gtest.h>

#include "editing_session.h"

namespace tarvo::e2e {
namespace {

const std::string Menu = "[E]nter a Room Number, [S]earch Room Descriptions, or [Q]uit:";
const std::string Number = "Enter the room number, or 0 to abort:";
const std::string AddDirection = "Press Direction to add Connection, or Q to Quit:";
const std::string RemoveDirection = "Press Direction to Remove Connection, or Q to Quit:";

// Rooms 1-12 in use; room 1 links south to 5, room 8 west to 6, room 12 is the "Great HALL".
std::map<int, MapRoom> smallMap() {
  std::map<int, MapRoom> rooms;
  for (int r = 1; r <= 12; ++r) rooms[r].description = "Room " + std::to_string(r);
  rooms[1] = {"Gate", "S", {0, 5, 0, 0, 0, 0}};
  rooms[6] = {"Yard", "E", {0, 0, 0, 8, 0, 0}};
  rooms[8] = {"Stable", "W", {0, 0, 6, 0, 0, 0}};
  rooms[9] = {"Barn", "", {}};
  rooms[12] = {"Great HALL", "", {}};
  return rooms;
}

struct ConnectionsE2E : ::testing::Test {
  EditingSession e;
  void SetUp() override {
    e.open(30, smallMap());
    e.go(5);
  }
  // From room 5 to the direction prompt with a typed target.
  void typedTarget(int room) {
    ASSERT_TRUE(e.after("c", 23, Menu)) << e.s.dump();
    ASSERT_TRUE(e.after("e", 23, Number)) << e.s.dump();
    ASSERT_TRUE(e.afterLine(std::to_string(room), 23, AddDirection)) << e.s.dump();
  }
  std::string addBack(char letter) {
    return std::string("Do you want to add a ") + letter + " connection to the new room? (Y/n)";
  }
};

TEST_F(ConnectionsE2E, LinkEastWithTheWayBack) {
  typedTarget(9);
  ASSERT_TRUE(e.after("Right", 23, addBack('W'))) << e.s.dump();
  EXPECT_NE(e.s.rowText(10).find("East  [Room 9]"), std::string::npos) << e.s.dump();
  ASSERT_TRUE(e.after("Enter", 24, "Opposite connection added. Press any Key.")) << e.s.dump();
  EXPECT_TRUE(e.shows(23, addBack('W') + " Y"));
  ASSERT_TRUE(e.after("x", 24, "")) << e.s.dump();
  EXPECT_TRUE(e.shows(23, ""));
  auto rooms = e.saved();
  ASSERT_GE(rooms.size(), 9u);
  EXPECT_EQ(rooms[4], (MapRoom{"Room 5", "E", {0, 0, 0, 9, 0, 0}}));
  EXPECT_EQ(rooms[8], (MapRoom{"Barn", "W", {0, 0, 5, 0, 0, 0}}));
}

TEST_F(ConnectionsE2E, LinkEastToARoomWhoseWestIsTakenMakesOnlyTheFirstLink) {
  typedTarget(8);
  ASSERT_TRUE(e.after("6", 23, "Can't autoadd opposite connection. Press any key.")) << e.s.dump();
  ASSERT_TRUE(e.after("x", 23, "")) << e.s.dump();
  auto rooms = e.saved();
  ASSERT_GE(rooms.size(), 8u);
  EXPECT_EQ(rooms[4], (MapRoom{"Room 5", "E", {0, 0, 0, 8, 0, 0}}));
  EXPECT_EQ(rooms[7], (MapRoom{"Stable", "W", {0, 0, 6, 0, 0, 0}}));
}

TEST_F(ConnectionsE2E, RemoveNorthFromENSLeavesSE) {
  // Links made east, north and south, in that order; north leads to room 1, which links back.
  typedTarget(8);
  ASSERT_TRUE(e.after("Right", 23, "Can't autoadd opposite connection. Press any key."));
  ASSERT_TRUE(e.after("x", 23, ""));
  typedTarget(1);
  ASSERT_TRUE(e.after("Up", 23, "Can't autoadd opposite connection. Press any key."));
  ASSERT_TRUE(e.after("x", 23, ""));
  typedTarget(12);
  ASSERT_TRUE(e.after("Down", 23, addBack('N'))) << e.s.dump();
  ASSERT_TRUE(e.after("n", 24, "Opposite connection not added. Press any Key."));
  ASSERT_TRUE(e.after("x", 24, ""));
  auto rooms = e.saved();
  ASSERT_GE(rooms.size(), 5u);
  EXPECT_EQ(rooms[4].exits, "ENS");

  ASSERT_TRUE(e.after("r", 23, RemoveDirection)) << e.s.dump();
  ASSERT_TRUE(e.after("Up", 23, "Do you want to remove a S connection to the new room? (Y/n)"))
      << e.s.dump();
  ASSERT_TRUE(e.after("Enter", 24, "Opposite connection deleted. Press any Key.")) << e.s.dump();
  ASSERT_TRUE(e.after("x", 24, ""));
  EXPECT_EQ(e.s.rowText(4).find("[Room"), std::string::npos) << e.s.dump();
  rooms = e.saved();
  EXPECT_EQ(rooms[4], (MapRoom{"Room 5", "SE", {0, 12, 0, 8, 0, 0}}));
  EXPECT_EQ(rooms[0], (MapRoom{"Gate", "", {}}));
}

TEST_F(ConnectionsE2E, TypedNumberRefusals) {
  struct Case {
    std::string typed, message;
  };
  for (const Case& c : {Case{"45", "Only 30 are being used. Press any key."},
                        Case{"301", "Illegal room number. Press any key."}}) {
    ASSERT_TRUE(e.after("C", 23, Menu));
    ASSERT_TRUE(e.after("E", 23, Number));
    ASSERT_TRUE(e.afterLine(c.typed, 24, c.message)) << e.s.dump();
    EXPECT_TRUE(e.shows(23, Number + c.typed));
    ASSERT_TRUE(e.after("x", 24, "")) << e.s.dump();
    // The command is over: the next key is the main loop's again.
    ASSERT_TRUE(e.shows(23, ""));
  }
  ASSERT_TRUE(e.after("c", 23, Menu));
  ASSERT_TRUE(e.after("e", 23, Number));
  ASSERT_TRUE(e.afterLine("9", 23, AddDirection));
  ASSERT_TRUE(e.after("q", 23, "Connection aborted. Press any key.")) << e.s.dump();
  ASSERT_TRUE(e.after("x", 23, ""));
  EXPECT_EQ(e.saved(), mapRooms(mapText("Test", 30, smallMap())));
}

TEST_F(ConnectionsE2E, SearchOffersMatchesAndReturnsToTheMenu) {
  ASSERT_TRUE(e.after("c", 23, Menu));
  ASSERT_TRUE(e.after("s", 23, "Enter Text to search for:"));
  ASSERT_TRUE(e.afterLine("dungeon", 24, "No matching area found. Press any key.")) << e.s.dump();
  ASSERT_TRUE(e.after("x", 23, Menu)) << e.s.dump();
  ASSERT_TRUE(e.after("s", 23, "Enter Text to search for:"));
  ASSERT_TRUE(e.afterLine("hall", 23, "[Room 12] Great HALL")) << e.s.dump();
  ASSERT_TRUE(e.shows(24, "Search for more matches (y/N)?"));
  EXPECT_EQ(e.s.cursor(), (std::pair<int, int>{24, 32}));
  ASSERT_TRUE(e.after("Enter", 24, "Do you want to use this room (y/N)?")) << e.s.dump();
  ASSERT_TRUE(e.after("y", 23, AddDirection)) << e.s.dump();
  ASSERT_TRUE(e.after("Alt+u", 23, addBack('D'))) << e.s.dump();
  ASSERT_TRUE(e.after("Enter", 24, "Opposite connection added. Press any Key."));
  ASSERT_TRUE(e.after("x", 24, ""));
  auto rooms = e.saved();
  EXPECT_EQ(rooms[4], (MapRoom{"Room 5", "U", {0, 0, 0, 0, 12, 0}}));
  EXPECT_EQ(rooms[11], (MapRoom{"Great HALL", "D", {0, 0, 0, 0, 0, 5}}));
}

TEST_F(ConnectionsE2E, RemoveRefusalsAndAbort) {
  ASSERT_TRUE(e.after("r", 24, "No connections available for deleting. Press any Key."))
      << e.s.dump();
  ASSERT_TRUE(e.after("x", 24, ""));
  typedTarget(8);
  ASSERT_TRUE(e.after("Right", 23, "Can't autoadd opposite connection. Press any key."));
  ASSERT_TRUE(e.after("x", 23, ""));
  ASSERT_TRUE(e.after("r", 23, RemoveDirection));
  for (const char* key : {"Up", "s", "e", "d", "Enter"}) e.s.sendKey(key);
  ASSERT_TRUE(e.after("Q", 23, "Deletion aborted. Press any key.")) << e.s.dump();
  ASSERT_TRUE(e.after("x", 23, ""));
  ASSERT_TRUE(e.after("r", 23, RemoveDirection));
  ASSERT_TRUE(e.after("Right", 23, "No opposite connection to delete. Press any key."))
      << e.s.dump();
  ASSERT_TRUE(e.after("x", 23, ""));
  EXPECT_EQ(e.s.rowText(10).find("[Room"), std::string::npos) << e.s.dump();
  EXPECT_EQ(e.saved(), mapRooms(mapText("Test", 30, smallMap())));
}

}  // namespace
}  // namespace tarvo::e2e
