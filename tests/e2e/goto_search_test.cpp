#include <gtest/gtest.h>

#include "harness.h"
#include "map_text.h"

namespace tarvo::e2e {
namespace {

TEST(GotoRoomE2E, InsideAndOutsideTheRange) {
  TempDir dir;
  dir.write("INN.MAP", mapText("Inn", 30, numberedRooms(30)));
  PtySession s;
  openMap(s, dir, "inn");

  s.sendKey("g");
  ASSERT_TRUE(waitForRow(s, 23, "Enter Room Number: [1 - 30]")) << s.dump();
  EXPECT_EQ(s.cursor(), std::make_pair(23, 30));
  type(s, "17");
  s.sendKey("Enter");
  ASSERT_TRUE(s.waitForText(2, "Current Room [Room 17]")) << s.dump();
  ASSERT_TRUE(waitForIdle(s)) << s.dump();

  for (const char* outside : {"31", "0", "-4", ""}) {
    s.sendKey("G");
    ASSERT_TRUE(s.waitForText(23, "Enter Room Number: [1 - 30]")) << s.dump();
    type(s, outside);
    s.sendKey("Enter");
    ASSERT_TRUE(waitForIdle(s)) << outside << "\n" << s.dump();
    EXPECT_NE(s.rowText(2).find("Current Room [Room 17]"), std::string::npos) << outside;
  }

  s.sendKey("g");
  ASSERT_TRUE(s.waitForText(23, "Enter Room Number:")) << s.dump();
  type(s, "30");
  s.sendKey("Enter");
  EXPECT_TRUE(s.waitForText(2, "Current Room [Room 30]")) << s.dump();
}

std::string doorMap() {
  auto rooms = numberedRooms(20);
  rooms[2].description = "Oak DOOR";
  rooms[5].description = "Doo r";
  rooms[9].description = "trapdoor";
  rooms[12].description = "The door-keeper";
  return mapText("Doors", 20, rooms);
}

void startSearch(PtySession& s, const char* text) {
  s.sendKey("l");
  ASSERT_TRUE(waitForRow(s, 23, "Enter Text to search for:")) << s.dump();
  type(s, text);
  s.sendKey("Enter");
}

TEST(SearchDescriptionsE2E, ThreeMatchesAnsweredYes) {
  TempDir dir;
  dir.write("DOORS.MAP", doorMap());
  PtySession s;
  openMap(s, dir, "doors");
  startSearch(s, "door");
  for (const char* match :
       {"[Room 2] Oak DOOR", "[Room 9] trapdoor", "[Room 12] The door-keeper"}) {
    ASSERT_TRUE(waitForRow(s, 23, match)) << s.dump();
    ASSERT_TRUE(waitForRow(s, 24, "Search for more matches (y/N)?")) << s.dump();
    s.sendKey("y");
  }
  ASSERT_TRUE(waitForRow(s, 24, "No more matching area(s) found. Press any key.")) << s.dump();
  s.sendKey("x");
  ASSERT_TRUE(waitForIdle(s)) << s.dump();
  EXPECT_NE(s.rowText(2).find("Current Room [Room 1]"), std::string::npos);
}

TEST(SearchDescriptionsE2E, StoppedAndMoved) {
  TempDir dir;
  dir.write("DOORS.MAP", doorMap());
  PtySession s;
  openMap(s, dir, "doors");
  startSearch(s, "DOOR");
  ASSERT_TRUE(waitForRow(s, 23, "[Room 2] Oak DOOR")) << s.dump();
  s.sendKey("y");
  ASSERT_TRUE(waitForRow(s, 23, "[Room 9] trapdoor")) << s.dump();
  s.sendKey("Enter");
  ASSERT_TRUE(waitForRow(s, 24, "Do you want to move to this room (y/N)?")) << s.dump();
  EXPECT_EQ(trimmedRow(s, 23), "[Room 9] trapdoor");
  s.sendKey("y");
  ASSERT_TRUE(s.waitForText(2, "Current Room [Room 9]")) << s.dump();
  ASSERT_TRUE(waitForIdle(s)) << s.dump();
  EXPECT_NE(s.rowText(3).find("trapdoor"), std::string::npos) << s.dump();
}

TEST(SearchDescriptionsE2E, NothingFound) {
  TempDir dir;
  dir.write("DOORS.MAP", doorMap());
  PtySession s;
  openMap(s, dir, "doors");
  startSearch(s, "cellar");
  ASSERT_TRUE(waitForRow(s, 24, "No matching area found. Press any key.")) << s.dump();
  EXPECT_EQ(trimmedRow(s, 23), "");
  s.sendKey("x");
  EXPECT_TRUE(waitForIdle(s)) << s.dump();
}

}  // namespace
}  // namespace tarvo::e2e
