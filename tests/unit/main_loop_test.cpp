#include "core/main_loop.h"

#include <gtest/gtest.h>

#include "commands/direction_keys.h"
#include "editor/main_screen.h"
#include "test_editor.h"

namespace tarvo {
namespace {

using testing::TestEditor;
using namespace keys;

TEST(DirectionKeys, EveryListedKeyGivesItsDirection) {
  struct Case {
    std::string key;
    const char* letter;
  } cases[] = {
      {Up, "N"},     {"8", "N"},     {ch(5), "N"},  {ext(49), "N"}, {Down, "S"},   {"2", "S"},
      {ch(24), "S"}, {ext(31), "S"}, {Left, "W"},   {"4", "W"},     {ch(19), "W"}, {ext(17), "W"},
      {Right, "E"},  {"6", "E"},     {ch(4), "E"},  {ext(18), "E"}, {PgUp, "U"},   {"9", "U"},
      {ch(18), "U"}, {ext(22), "U"}, {End, "D"},    {"1", "D"},     {PgDn, "D"},   {"3", "D"},
      {ch(3), "D"},  {ext(32), "D"}, {ch(26), "D"}, {Home, ""},     {"7", ""},     {"5", ""},
      {Ins, ""},     {Del, ""},      {ext(59), ""}, {"N", ""},      {"n", ""},     {"d", ""},
      {Esc, ""},
  };
  for (const Case& c : cases) {
    TestEditor t({c.key});
    readDirectionKey(*t);
    EXPECT_EQ(t->directionLetter, c.letter) << int(c.key[0]) << " " << int(c.key.back());
    EXPECT_EQ(t->commandKey, c.key.size() == 1 ? c.key : "");
  }
}

TestEditor twoRooms(std::vector<std::string> keys) {
  TestEditor t(std::move(keys));
  t->state.roomCount = 3;
  t->state.currentRoom = 1;
  t->rooms.description[1] = "Front desk";
  t->rooms.description[2] = "Hallway";
  t->rooms.links[1][1] = 2;
  rebuildExits(t->rooms, 1);
  return t;
}

TEST(MainLoop, MovesOnlyThroughTheExitsString) {
  TestEditor t = twoRooms({Down, "5", Up});
  mainLoopPass(*t);
  mainLoopPass(*t);
  EXPECT_EQ(t->state.currentRoom, 1);
  mainLoopPass(*t);
  EXPECT_EQ(t->state.currentRoom, 2);
  EXPECT_EQ(t.row(8, 15, 18), "# 2 ");
  EXPECT_EQ(t.row(6, 34, 49), "South           ");  // room 2 has no link back
}

TEST(MainLoop, EndOfPassClearsThePromptRows) {
  TestEditor t = twoRooms({"7"});
  setCursor(t.con(), 23, 2);
  writeText(t.con(), "left over");
  setCursor(t.con(), 24, 2);
  writeText(t.con(), "message");
  mainLoopPass(*t);
  EXPECT_EQ(t.row(23, 2, 76), std::string(75, ' '));
  EXPECT_EQ(t.row(24, 2, 76), std::string(75, ' '));
}

TEST(MainLoop, DamagedLinkIsNeverFollowed) {
  TestEditor t = twoRooms({Right});
  t->rooms.links[1][4] = 301;
  rebuildExits(t->rooms, 1);
  mainLoopPass(*t);
  EXPECT_EQ(t->state.currentRoom, 1);
}

TEST(MainLoop, NoCurrentRoomIgnoresDirections) {
  TestEditor t = twoRooms({Up});
  t->state.currentRoom = 0;
  mainLoopPass(*t);
  EXPECT_EQ(t->state.currentRoom, 0);
}

}  // namespace
}  // namespace tarvo

namespace tarvo {
namespace {

// Whether the key starts a command: a command asks for more keys, so the script runs out.
bool startsCommand(const std::string& key, int currentRoom) {
  TestEditor t = twoRooms({key});
  t->state.currentRoom = static_cast<std::int16_t>(currentRoom);
  t->state.mapName = "TWO.MAP";
  try {
    mainLoopPass(*t);
  } catch (const ScriptEnded&) {
    return true;
  }
  return false;
}

TEST(MainLoop, CommandsNeedingARoomAreIgnoredWithoutOne) {
  for (const char* key : {"G", "L", "C", "R", "D", "E", "g", "e"}) {
    EXPECT_FALSE(startsCommand(key, 0)) << key;
    EXPECT_TRUE(startsCommand(key, 1)) << key;
  }
  for (const std::string& key : std::vector<std::string>{"N", "Q", "A", "S", "O", "T", "n", Esc}) {
    EXPECT_TRUE(startsCommand(key, 0)) << key;
  }
  for (const char* key : {"8", "X", "7", " "}) EXPECT_FALSE(startsCommand(key, 1)) << key;
}

TEST(MainLoop, NewMapHandsOverToEditDescriptionInTheSamePass) {
  TestEditor t = twoRooms({"n", "y", "5", Enter, "T", "i", Enter});
  t->state.mapName = "TWO.MAP";
  EXPECT_THROW(mainLoopPass(*t), ScriptEnded);
  EXPECT_EQ(t->state.roomCount, 5);
  EXPECT_EQ(t->state.mapTitle, "Ti");
  EXPECT_EQ(t.row(23, 2, 76),
            "Enter new Description for the current Room, or just Enter to keep the same:");
}

}  // namespace
}  // namespace tarvo

namespace tarvo {
namespace {

TEST(MainLoop, ALineThatScrolledTheScreenLeavesItWhole) {
  TestEditor t = twoRooms({"e"});
  t->state.mapName = "TWO.MAP";
  t->state.mapTitle = "Two";
  redrawMainScreen(*t);
  t.type(std::string(200, 'x'));
  t.key(Enter);
  mainLoopPass(*t);
  ASSERT_GT(t.con().scrolls, 0);
  EXPECT_EQ(t->rooms.description[1], std::string(200, 'x'));

  TestEditor fresh = twoRooms({});
  fresh->state = t->state;
  fresh->rooms = t->rooms;
  redrawMainScreen(*fresh);
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      ASSERT_EQ(cellAt(t.con(), r, c), cellAt(fresh.con(), r, c)) << r << "," << c;
    }
  }
}

}  // namespace
}  // namespace tarvo
