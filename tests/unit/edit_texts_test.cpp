#include "commands/edit_texts.h"

#include <gtest/gtest.h>

#include "core/main_loop.h"
#include "test_editor.h"

namespace tarvo {
namespace {

using testing::TestEditor;

const char* const RoomQuestion =
    "Enter new Description for the current Room, or just Enter to keep the same:";
const char* const MapQuestion =
    "Enter new Description for the current Map, or just Enter to keep the same:";
const char* const EraseQuestion = "This will ERASE the map in memory. Proceed? (y/N)";
const char* const SizePrompt = "Enter Number of Rooms (default=30, will grow as needed):";
const char* const SizeRefusal = "Motel size must be between 1 and 300.";
const char* const TitlePrompt = "Title of the motel (not the filename):";

TEST(EditDescription, ReplacesOnlyWithANonEmptyLine) {
  struct Case {
    const char* typed;
    const char* expected;
    bool changed;
  };
  const Case cases[] = {
      {"Dusty cellar\r", "Dusty cellar", true},
      {"\r", "Room 3", false},
      {" \r", " ", true},           // blanks count as a description
      {"a\"b\r", "ab", true},       // the file format has no room for a double quote
      {"\x1b\r", "Room 3", false},  // Esc empties the line, Enter keeps the old text
      {"x\x08new\r", "new", true},  // edited like any line
  };
  for (const Case& c : cases) {
    TestEditor t;
    t.numberedRooms(5);
    t.ed.state.currentRoom = 3;
    t.run(EditDescription, {c.typed});
    EXPECT_EQ(t.ed.rooms.description[3], c.expected) << c.typed;
    EXPECT_EQ(t.ed.state.changedFlag, c.changed) << c.typed;
    EXPECT_EQ(t.device.seen.at(0).prompt, RoomQuestion);
    // Typed on the message row from column 2.
    EXPECT_EQ(t.device.seen.at(0).cursorRow, 24);
    EXPECT_EQ(t.device.seen.at(0).cursorColumn, 2);
    EXPECT_EQ(t.heading(), c.changed ? "Current Room [Room 3]" : "") << c.typed;
  }
}

TEST(EditDescription, RefusesTheDoubleQuoteWithABeep) {
  TestEditor t;
  t.numberedRooms(5);
  t.ed.state.currentRoom = 1;
  t.run(EditDescription, {"say \"hi\"\r"});
  EXPECT_EQ(t.ed.rooms.description[1], "say hi");
  EXPECT_EQ(t.device.beeps, 2);
}

TEST(EditDescription, NothingWithoutACurrentRoom) {
  TestEditor t;
  t.numberedRooms(5);
  t.ed.state.currentRoom = 0;
  t.run(EditDescription, {});
  EXPECT_TRUE(t.device.seen.empty());
}

TEST(ChangeTitle, ReplacesOnlyWithANonEmptyLine) {
  struct Case {
    int currentRoom;
    const char* typed;
    const char* expected;
    bool changed;
  };
  const Case cases[] = {
      {1, "Grand Hotel\r", "Grand Hotel", true},
      {0, "Grand Hotel\r", "Grand Hotel", true},  // no current room needed
      {1, "\r", "Old title", false},
      {1, "The \"Ritz\"\r", "The Ritz", true},
  };
  for (const Case& c : cases) {
    TestEditor t;
    t.numberedRooms(5);
    t.ed.state.currentRoom = static_cast<std::int16_t>(c.currentRoom);
    t.ed.state.mapName = "TOWN.MAP";
    t.ed.state.mapTitle = "Old title";
    t.run(ChangeTitle, {c.typed});
    EXPECT_EQ(t.ed.state.mapTitle, c.expected) << c.typed;
    EXPECT_EQ(t.ed.state.changedFlag, c.changed) << c.typed;
    EXPECT_EQ(t.device.seen.at(0).prompt, MapQuestion);
    EXPECT_EQ(t.device.seen.at(0).cursorRow, 24);
    if (c.changed) {
      EXPECT_NE(rowText(t.ed.console, 1).find("TOWN.MAP [" + std::string(c.expected) + "]"),
                std::string::npos)
          << rowText(t.ed.console, 1);
    }
  }
}

// A map of 120 rooms with links all over, room 7 current.
void bigMap(TestEditor& t) {
  t.numberedRooms(120);
  for (int r = 1; r <= 120; ++r) {
    std::vector<testing::Link> links;
    if (r > 1) links.push_back({'W', r - 1});
    if (r < 120) links.push_back({'E', r + 1});
    t.room(r, "Room " + std::to_string(r), links);
  }
  t.ed.state.currentRoom = 7;
  t.ed.state.mapName = "BIG.MAP";
  t.ed.state.mapTitle = "Big";
}

TEST(MakeNewMap, DeclinedKeepsTheMap) {
  for (const char* key : {"n", "\r", "x", "\x1b"}) {
    TestEditor t;
    bigMap(t);
    t.run(MakeNewMap, {key, " "});
    EXPECT_EQ(t.device.seen.at(0).prompt, EraseQuestion) << key;
    EXPECT_EQ(t.device.seen.at(0).cursorColumn, 52) << key;
    EXPECT_EQ(t.device.seen.at(1).message, "Command aborted. Press any key.") << key;
    EXPECT_EQ(t.ed.state.roomCount, 120);
    EXPECT_EQ(t.ed.state.currentRoom, 7);
    EXPECT_EQ(t.ed.rooms.description[120], "Room 120");
    EXPECT_EQ(t.ed.state.mapTitle, "Big");
    EXPECT_FALSE(t.ed.state.changedFlag);
    EXPECT_FALSE(t.ed.state.newMapFlag);
  }
}

TEST(MakeNewMap, SizeOfTheNewMap) {
  struct Case {
    const char* typed;
    int count;
  };
  const Case cases[] = {
      {"", 30}, {"0", 30},  {"none", 30}, {"50", 50},   {"300", 300},
      {"1", 1}, {"2.7", 2}, {"0.9", 30},  {" 20 ", 20}, {"&H10", 16},
  };
  for (const Case& c : cases) {
    TestEditor t;
    bigMap(t);
    t.run(MakeNewMap, {"y", std::string(c.typed) + "\r", "Seaside\r"});
    EXPECT_EQ(t.ed.state.roomCount, c.count) << c.typed;
    EXPECT_EQ(t.ed.state.currentRoom, 1);
    EXPECT_EQ(t.ed.state.mapTitle, "Seaside");
    EXPECT_EQ(t.ed.state.mapName, "BIG.MAP");
    EXPECT_TRUE(t.ed.state.changedFlag);
    EXPECT_TRUE(t.ed.state.newMapFlag);
    for (int r = 1; r <= MaxRooms; ++r) {
      ASSERT_TRUE(roomFree(t.ed.rooms, r) && t.ed.rooms.exits[r].empty())
          << c.typed << " room " << r;
    }
    // The size is typed on the prompt row right after its prompt, the title on the message row.
    EXPECT_EQ(t.device.seen.at(1).prompt, SizePrompt);
    EXPECT_EQ(t.device.seen.at(1).cursorColumn, 58);
    const testing::Seen& title = t.device.seen.at(2 + std::string(c.typed).size());
    EXPECT_EQ(title.prompt, TitlePrompt) << c.typed;
    EXPECT_EQ(title.cursorRow, 24);
    EXPECT_EQ(t.heading(), "Current Room [Room 1]");
    EXPECT_NE(rowText(t.ed.console, 1).find("BIG.MAP [Seaside]"), std::string::npos);
    EXPECT_EQ(t.prompt(), "");
    EXPECT_EQ(t.message(), "");
  }
}

TEST(MakeNewMap, SizeOutOfRangeIsAskedAgainAtOnce) {
  for (const char* bad : {"301", "-1", "-0.5", "99999"}) {
    TestEditor t;
    bigMap(t);
    t.run(MakeNewMap, {"Y", std::string(bad) + "\r", "40\r", "\r"});
    EXPECT_EQ(t.ed.state.roomCount, 40) << bad;
    // The refusal stays on the message row while the size is typed again.
    const testing::Seen& again = t.device.seen.at(2 + std::string(bad).size());
    EXPECT_EQ(again.message, SizeRefusal) << bad;
    EXPECT_EQ(again.prompt.substr(0, std::string(SizePrompt).size()), SizePrompt) << bad;
    EXPECT_EQ(again.cursorRow, 23);
    EXPECT_EQ(again.cursorColumn, 58);
    EXPECT_EQ(t.ed.state.mapTitle, "");  // an empty title is taken as it is
  }
}

TEST(MakeNewMap, SmallerMapLeavesNothingOfTheOldOne) {
  TestEditor t;
  bigMap(t);
  t.run(MakeNewMap, {"y", "20\r", "Small\r"});
  EXPECT_EQ(t.ed.state.roomCount, 20);
  for (int r = 1; r <= 120; ++r) EXPECT_TRUE(roomFree(t.ed.rooms, r)) << r;
}

TEST(MakeNewMap, DescriptionOfRoomOneFollowsInTheSamePass) {
  TestEditor t;
  bigMap(t);
  t.device.keys = testing::script({"n", "y", "50\r", "Motel\r"});
  EXPECT_THROW(mainLoopPass(t.ed), ScriptEnded);
  EXPECT_EQ(t.device.seen.back().prompt, RoomQuestion);
  EXPECT_EQ(t.device.seen.back().cursorRow, 24);
  EXPECT_EQ(t.ed.state.mapTitle, "Motel");
  EXPECT_EQ(t.ed.state.roomCount, 50);

  // An empty line there leaves room 1 without a description.
  TestEditor u;
  bigMap(u);
  u.device.keys = testing::script({"N", "y", "50\r", "Motel\r", "\r"});
  EXPECT_NO_THROW(mainLoopPass(u.ed));
  EXPECT_EQ(u.ed.rooms.description[1], "");
  EXPECT_EQ(u.ed.state.currentRoom, 1);
  EXPECT_EQ(invariantViolation(u.ed), "");

  TestEditor v;
  bigMap(v);
  v.device.keys = testing::script({"N", "y", "\r", "Motel\r", "Front desk\r"});
  EXPECT_NO_THROW(mainLoopPass(v.ed));
  EXPECT_EQ(v.ed.rooms.description[1], "Front desk");
  EXPECT_EQ(invariantViolation(v.ed), "");
}

}  // namespace
}  // namespace tarvo
