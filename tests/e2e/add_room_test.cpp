#include <gtest/gtest.h>

#include "editing_session.h"

namespace tarvo::e2e {
namespace {

const std::string Kind = "Add A Room:  [S]eparate Room, [C]onnecting room or [Q]uit:";
const std::string How = "[E]nter a Room Number, or [A]utomatically find one, or [Q]uit:";
const std::string Number = "Enter the room number, or 0 to abort:";
const std::string Describe = "Enter Room Description:";
const std::string Direction = "Press Direction to add Room, or Q to Quit:";

// Rooms 1-11 in use; room 5 links east to 6 and back.
std::map<int, MapRoom> smallMap() {
  std::map<int, MapRoom> rooms;
  for (int r = 1; r <= 11; ++r) rooms[r].description = "Room " + std::to_string(r);
  rooms[5] = {"Tower", "E", {0, 0, 0, 6, 0, 0}};
  rooms[6] = {"Yard", "W", {0, 0, 5, 0, 0, 0}};
  return rooms;
}

struct AddRoomE2E : ::testing::Test {
  EditingSession e;
  void SetUp() override {
    e.open(30, smallMap());
    e.go(5);
  }
  // From room 5: a connecting room with the number 12, up to the direction prompt.
  void connectingRoom12() {
    ASSERT_TRUE(e.after("a", 23, Kind)) << e.s.dump();
    ASSERT_TRUE(e.after("c", 23, How)) << e.s.dump();
    ASSERT_TRUE(e.after("e", 23, Number)) << e.s.dump();
    ASSERT_TRUE(e.afterLine("12", 23, Direction)) << e.s.dump();
  }
};

TEST_F(AddRoomE2E, NorthToNewRoomWithTheWayBack) {
  connectingRoom12();
  ASSERT_TRUE(e.after("Up", 23, Describe)) << e.s.dump();
  ASSERT_TRUE(e.afterLine("Loft", 23, "Do you want to add a S connection to the new room? (Y/n):"))
      << e.s.dump();
  ASSERT_TRUE(e.after("Enter", 24, "Opposite connection added. Press any Key.")) << e.s.dump();
  EXPECT_TRUE(e.shows(23, "Do you want to add a S connection to the new room? (Y/n): Y"));
  ASSERT_TRUE(e.after("x", 23, "")) << e.s.dump();
  EXPECT_TRUE(e.shows(24, ""));
  // Room 5 stays current and shows its new neighbour to the north.
  EXPECT_NE(e.s.rowText(2).find("Current Room [Room 5]"), std::string::npos) << e.s.dump();
  EXPECT_NE(e.s.rowText(4).find("North [Room 12]"), std::string::npos) << e.s.dump();
  EXPECT_NE(e.s.rowText(5).find("Loft"), std::string::npos) << e.s.dump();

  auto rooms = e.saved();
  ASSERT_GE(rooms.size(), 12u);
  EXPECT_EQ(rooms[4], (MapRoom{"Tower", "EN", {12, 0, 0, 6, 0, 0}}));
  EXPECT_EQ(rooms[11], (MapRoom{"Loft", "S", {0, 5, 0, 0, 0, 0}}));
}

TEST_F(AddRoomE2E, NoAtTheOppositeQuestionLeavesTheNewRoomWithoutLinks) {
  connectingRoom12();
  ASSERT_TRUE(e.after("Up", 23, Describe)) << e.s.dump();
  ASSERT_TRUE(e.afterLine("Loft", 23, "Do you want to add a S connection to the new room? (Y/n):"));
  ASSERT_TRUE(e.after("n", 24, "Opposite connection not added. Press any Key.")) << e.s.dump();
  EXPECT_TRUE(e.shows(23, "Do you want to add a S connection to the new room? (Y/n): N"));
  ASSERT_TRUE(e.after("x", 24, "")) << e.s.dump();

  auto rooms = e.saved();
  ASSERT_GE(rooms.size(), 12u);
  EXPECT_EQ(rooms[4], (MapRoom{"Tower", "EN", {12, 0, 0, 6, 0, 0}}));
  EXPECT_EQ(rooms[11], (MapRoom{"Loft", "", {}}));
}

// While the direction is asked, command letters and taken directions do nothing; after the
// room is added no later command runs: no save, no other prompt.
TEST_F(AddRoomE2E, DirectionLoopLetsNoOtherCommandRun) {
  connectingRoom12();
  for (const char* key : {"s", "d", "e", "t", "o", "n", "r", "Right", "6", "Home", "Enter"}) {
    e.s.sendKey(key);
  }
  // A probe that only the direction loop answers: Q ends it with its own text.
  ASSERT_TRUE(e.after("q", 23, "Room aborted. Press any key.")) << e.s.dump();
  ASSERT_TRUE(e.after("x", 23, "")) << e.s.dump();
  EXPECT_FALSE(e.dir.exists("TEST.BAK"));

  connectingRoom12();
  ASSERT_TRUE(e.after("Up", 23, Describe)) << e.s.dump();
  ASSERT_TRUE(e.afterLine("Loft", 23, "Do you want to add a S connection to the new room? (Y/n):"));
  ASSERT_TRUE(e.after("y", 24, "Opposite connection added. Press any Key.")) << e.s.dump();
  ASSERT_TRUE(e.after("x", 24, "")) << e.s.dump();
  EXPECT_TRUE(e.shows(23, ""));
  EXPECT_EQ(e.dir.read("TEST.MAP"), mapText("Test", 30, smallMap()));
  EXPECT_NE(e.s.rowText(2).find("Current Room [Room 5]"), std::string::npos) << e.s.dump();
}

TEST_F(AddRoomE2E, SeparateRoomAboveTheCountRaisesIt) {
  ASSERT_TRUE(e.after("a", 23, Kind));
  ASSERT_TRUE(e.after("s", 23, How));
  ASSERT_TRUE(e.after("e", 23, Number));
  ASSERT_TRUE(e.afterLine("31", 24, "Number of Rooms adjusted to 31 . Press any key."))
      << e.s.dump();
  ASSERT_TRUE(e.after("x", 23, Describe)) << e.s.dump();
  EXPECT_TRUE(e.shows(24, ""));
  EXPECT_NE(e.s.rowText(2).find("Current Room [Room 31]"), std::string::npos) << e.s.dump();
  ASSERT_TRUE(e.afterLine("Annexe", 23, "Room 31 added. Press any key.")) << e.s.dump();
  ASSERT_TRUE(e.after("x", 23, "")) << e.s.dump();
  EXPECT_NE(e.s.rowText(3).find("Annexe"), std::string::npos) << e.s.dump();

  auto rooms = e.saved();
  EXPECT_EQ(e.dir.read("TEST.MAP").substr(0, 11), "\"Test\",31\r\n");
  ASSERT_EQ(rooms.size(), 31u);
  EXPECT_EQ(rooms[30], (MapRoom{"Annexe", "", {}}));
}

TEST_F(AddRoomE2E, AutomaticSearchFindsTheFirstEmptyRoom) {
  ASSERT_TRUE(e.after("a", 23, Kind));
  ASSERT_TRUE(e.after("s", 23, How));
  ASSERT_TRUE(e.after("x", 24, "Empty room found at 12 . Press any key.")) << e.s.dump();
  ASSERT_TRUE(e.after("x", 23, Describe)) << e.s.dump();
  ASSERT_TRUE(e.afterLine("Cellar", 23, "Room 12 added. Press any key.")) << e.s.dump();
  ASSERT_TRUE(e.after("x", 23, "")) << e.s.dump();
  auto rooms = e.saved();
  ASSERT_GE(rooms.size(), 12u);
  EXPECT_EQ(rooms[11], (MapRoom{"Cellar", "", {}}));
}

TEST_F(AddRoomE2E, RefusalsShowTheirTexts) {
  struct Case {
    std::string typed, message;
  };
  for (const Case& c : {Case{"301", "Illegal room number. Press any key."},
                        Case{"-1", "Illegal room number. Press any key."},
                        Case{"3", "Room already occupied. Press any key."}}) {
    ASSERT_TRUE(e.after("A", 23, Kind));
    ASSERT_TRUE(e.after("S", 23, How));
    ASSERT_TRUE(e.after("E", 23, Number));
    ASSERT_TRUE(e.afterLine(c.typed, 24, c.message)) << c.typed << e.s.dump();
    EXPECT_TRUE(e.shows(23, Number + c.typed));
    ASSERT_TRUE(e.after("x", 24, "")) << e.s.dump();
    EXPECT_TRUE(e.shows(23, ""));
  }
  EXPECT_EQ(e.saved(), mapRooms(mapText("Test", 30, smallMap())));
}

TEST(AddRoomE2EFull, ConnectingRoomRefusedWhenEveryLinkIsSet) {
  EditingSession e;
  std::map<int, MapRoom> rooms;
  rooms[1] = {"Hub", "NSWEUD", {2, 2, 2, 2, 2, 2}};
  rooms[2] = {"Spoke", "", {}};
  e.open(30, rooms);
  ASSERT_TRUE(e.after("a", 23, Kind));
  ASSERT_TRUE(e.after("c", 24, "No available connections for current room. Press any Key."))
      << e.s.dump();
  EXPECT_TRUE(e.shows(23, Kind + "C"));
  ASSERT_TRUE(e.after("x", 24, "")) << e.s.dump();
  EXPECT_TRUE(e.shows(23, ""));
}

}  // namespace
}  // namespace tarvo::e2e
