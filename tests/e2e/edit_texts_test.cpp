#include <gtest/gtest.h>

#include "harness.h"
#include "map_text.h"

namespace tarvo::e2e {
namespace {

const char* const RoomQuestion =
    "Enter new Description for the current Room, or just Enter to keep the same:";

// "N", "y", the size and the title; the description of room 1 is asked next.
void makeNewMap(PtySession& s, const char* size, const char* title) {
  s.sendKey("N");
  ASSERT_TRUE(waitForRow(s, 23, "This will ERASE the map in memory. Proceed? (y/N)")) << s.dump();
  s.sendKey("y");
  ASSERT_TRUE(waitForRow(s, 23, "Enter Number of Rooms (default=30, will grow as needed):"))
      << s.dump();
  type(s, size);
  s.sendKey("Enter");
  ASSERT_TRUE(waitForRow(s, 23, "Title of the motel (not the filename):")) << s.dump();
  EXPECT_EQ(s.cursor(), std::make_pair(24, 2));
  type(s, title);
  s.sendKey("Enter");
  ASSERT_TRUE(waitForRow(s, 23, RoomQuestion)) << s.dump();
}

TEST(MakeNewMapE2E, DescriptionOfRoomOneIsAskedAtOnce) {
  TempDir dir;
  dir.write("INN.MAP", mapText("Old Inn", 10, numberedRooms(10)));
  PtySession s;
  openMap(s, dir, "inn");
  makeNewMap(s, "50", "Seaside");
  EXPECT_EQ(trimmedRow(s, 24), "");
  EXPECT_EQ(s.cursor(), std::make_pair(24, 2));
  EXPECT_NE(s.rowText(1).find("INN.MAP [Seaside]"), std::string::npos) << s.dump();
  EXPECT_NE(s.rowText(2).find("Current Room [Room 1]"), std::string::npos) << s.dump();
  type(s, "Front desk");
  s.sendKey("Enter");
  ASSERT_TRUE(waitForIdle(s)) << s.dump();
  EXPECT_NE(s.rowText(3).find("Front desk"), std::string::npos) << s.dump();
  s.sendKey("g");
  EXPECT_TRUE(waitForRow(s, 23, "Enter Room Number: [1 - 50]")) << s.dump();
}

TEST(MakeNewMapE2E, SmallerMapKeepsNothingOfTheOldRooms) {
  auto rooms = numberedRooms(120);
  for (int r = 1; r < 120; ++r) {
    rooms[r].exits = "E";
    rooms[r].links[3] = r + 1;
  }
  TempDir dir;
  dir.write("BIG.MAP", mapText("Big", 120, rooms));
  PtySession s;
  openMap(s, dir, "big");
  makeNewMap(s, "20", "Small");
  type(s, "Lobby");
  s.sendKey("Enter");
  ASSERT_TRUE(waitForIdle(s)) << s.dump();
  const std::string old = dir.read("BIG.MAP");
  // The new map is not the file it would replace: the user is asked, and that file is kept.
  s.sendKey("s");
  ASSERT_TRUE(s.waitForText(23, "Enter name of Map, Q to abort, or Enter for")) << s.dump();
  s.sendKey("Enter");
  ASSERT_TRUE(waitForRow(s, 23, "BIG.MAP exists. Overwrite? (y/N)")) << s.dump();
  s.sendKey("y");
  ASSERT_TRUE(s.waitForText(24, "Save Finished. Press any Key to Continue.")) << s.dump();
  s.sendKey(" ");
  ASSERT_TRUE(waitForIdle(s)) << s.dump();

  std::string saved = dir.read("BIG.MAP");
  std::string expected = "\"Small\",20\r\n\"Lobby\",\"\",0,0,0,0,0,0\r\n";
  for (int r = 2; r <= 20; ++r) expected += "\"\",\"\",0,0,0,0,0,0\r\n";
  EXPECT_EQ(saved, expected);
  EXPECT_EQ(dir.read("BIG.BAK"), old);
  EXPECT_EQ(dir.namesBesideLocks(), (std::vector<std::string>{"BIG.BAK", "BIG.MAP"}));
}

TEST(MakeNewMapE2E, SizeOutOfRangeIsAskedAgain) {
  TempDir dir;
  dir.write("INN.MAP", mapText("Inn", 10, numberedRooms(10)));
  PtySession s;
  openMap(s, dir, "inn");
  s.sendKey("n");
  ASSERT_TRUE(s.waitForText(23, "ERASE")) << s.dump();
  s.sendKey("y");
  ASSERT_TRUE(s.waitForText(23, "Enter Number of Rooms")) << s.dump();
  type(s, "301");
  s.sendKey("Enter");
  ASSERT_TRUE(waitForRow(s, 24, "Motel size must be between 1 and 300.")) << s.dump();
  EXPECT_EQ(s.cursor(), std::make_pair(23, 58));
  type(s, "5");
  s.sendKey("Enter");
  ASSERT_TRUE(s.waitForText(23, "Title of the motel (not the filename):")) << s.dump();
}

TEST(MakeNewMapE2E, DeclinedKeepsTheMap) {
  TempDir dir;
  dir.write("INN.MAP", mapText("Inn", 10, numberedRooms(10)));
  PtySession s;
  openMap(s, dir, "inn");
  s.sendKey("n");
  ASSERT_TRUE(s.waitForText(23, "ERASE")) << s.dump();
  s.sendKey("Enter");
  ASSERT_TRUE(waitForRow(s, 24, "Command aborted. Press any key.")) << s.dump();
  s.sendKey(" ");
  ASSERT_TRUE(waitForIdle(s)) << s.dump();
  EXPECT_NE(s.rowText(1).find("INN.MAP [Inn]"), std::string::npos) << s.dump();
  EXPECT_NE(s.rowText(3).find("Room 1"), std::string::npos) << s.dump();
}

}  // namespace
}  // namespace tarvo::e2e
