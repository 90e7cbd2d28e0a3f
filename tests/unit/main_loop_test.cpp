#include "core/main_loop.h"

#include <gtest/gtest.h>

#include "commands/direction_keys.h"
#include "editor/main_screen.h"
#include "test_editor.h"

namespace tarvo {
namespace {

using testing::Pace;
using testing::TestEditor;
using namespace keys;

TEST(DirectionKeys, EveryListedKeyGivesItsDirection) {
  struct Case {
    const char* letter;
    std::vector<Key> keys;
  } cases[] = {
      {"N", {Up, '8', ctrl('E'), AltN}},
      {"S", {Down, '2', ctrl('X'), AltS}},
      {"W", {Left, '4', ctrl('S'), AltW}},
      {"E", {Right, '6', ctrl('D'), AltE}},
      {"U", {PgUp, '9', ctrl('R'), AltU}},
      {"D", {End, '1', PgDn, '3', ctrl('C'), AltD, ctrl('Z')}},
      {"", {Home, '7', '5', Ins, Del, F1, 'N', 'n', 'd', Esc}},
      // A scan code as a character, a character as a scan code, code 0 of either kind.
      {"", {'H', Key::extended('8'), Key::ordinary(0), Key::extended(0)}},
  };
  for (const Case& c : cases) {
    for (Key key : c.keys) {
      TestEditor t({key}, Pace::AllAtOnce);
      const DirectionKey read = readDirectionKey(t.ed);
      EXPECT_EQ(read.direction ? std::string(1, letterOf(*read.direction)) : "", c.letter) << key;
      EXPECT_EQ(read.key, key);
    }
  }
}

TestEditor twoRooms(std::vector<Key> keys) {
  TestEditor t(std::move(keys), Pace::AllAtOnce);
  t.ed.state.roomCount = 3;
  t.ed.state.currentRoom = 1;
  t.room(1, "Front desk", {{'N', 2}});
  t.room(2, "Hallway");
  return t;
}

TEST(MainLoop, MovesOnlyThroughTheExitsString) {
  TestEditor t = twoRooms({Down, '5', Up});
  mainLoopPass(t.ed);
  mainLoopPass(t.ed);
  EXPECT_EQ(t.ed.state.currentRoom, 1);
  mainLoopPass(t.ed);
  EXPECT_EQ(t.ed.state.currentRoom, 2);
  EXPECT_EQ(t.row(8, 15, 18), "# 2 ");
  EXPECT_EQ(t.row(6, 34, 49), "South           ");  // room 2 has no link back
}

TEST(MainLoop, EndOfPassClearsThePromptRows) {
  TestEditor t = twoRooms({'7'});
  setCursor(t.con(), 23, 2);
  writeText(t.con(), "left over");
  setCursor(t.con(), 24, 2);
  writeText(t.con(), "message");
  mainLoopPass(t.ed);
  EXPECT_EQ(t.row(23, 2, 76), std::string(75, ' '));
  EXPECT_EQ(t.row(24, 2, 76), std::string(75, ' '));
}

TEST(MainLoop, DamagedLinkIsNeverFollowed) {
  TestEditor t = twoRooms({Right});
  t.room(1, "Front desk", {{'N', 2}, {'E', 301}});
  mainLoopPass(t.ed);
  EXPECT_EQ(t.ed.state.currentRoom, 1);
}

TEST(MainLoop, NoCurrentRoomIgnoresDirections) {
  TestEditor t = twoRooms({Up});
  t.ed.state.currentRoom = 0;
  mainLoopPass(t.ed);
  EXPECT_EQ(t.ed.state.currentRoom, 0);
}

}  // namespace
}  // namespace tarvo

namespace tarvo {
namespace {

// Whether the key starts a command: a command asks for more keys, so the script runs out.
bool startsCommand(Key key, int currentRoom) {
  TestEditor t = twoRooms({key});
  t.ed.state.currentRoom = static_cast<std::int16_t>(currentRoom);
  t.ed.state.mapName = "TWO.MAP";
  try {
    mainLoopPass(t.ed);
  } catch (const ScriptEnded&) {
    return true;
  }
  return false;
}

TEST(MainLoop, CommandsNeedingARoomAreIgnoredWithoutOne) {
  for (char key : {'G', 'L', 'C', 'R', 'D', 'E', 'g', 'e'}) {
    EXPECT_FALSE(startsCommand(key, 0)) << key;
    EXPECT_TRUE(startsCommand(key, 1)) << key;
  }
  for (Key key : std::vector<Key>{'N', 'Q', 'A', 'S', 'O', 'T', 'n', Esc}) {
    EXPECT_TRUE(startsCommand(key, 0)) << key;
  }
  for (char key : {'8', 'X', '7', ' '}) EXPECT_FALSE(startsCommand(key, 1)) << key;
}

TEST(MainLoop, NewMapHandsOverToEditDescriptionInTheSamePass) {
  TestEditor t = twoRooms({'n', 'y', '5', Enter, 'T', 'i', Enter});
  t.ed.state.mapName = "TWO.MAP";
  EXPECT_THROW(mainLoopPass(t.ed), ScriptEnded);
  EXPECT_EQ(t.ed.state.roomCount, 5);
  EXPECT_EQ(t.ed.state.mapTitle, "Ti");
  EXPECT_EQ(t.row(23, 2, 76),
            "Enter new Description for the current Room, or just Enter to keep the same:");
}

}  // namespace
}  // namespace tarvo

namespace tarvo {
namespace {

TEST(MainLoop, ALineThatScrolledTheScreenLeavesItWhole) {
  TestEditor t = twoRooms({'e'});
  t.ed.state.mapName = "TWO.MAP";
  t.ed.state.mapTitle = "Two";
  redrawMainScreen(t.ed);
  t.type(std::string(200, 'x'));
  t.key(Enter);
  mainLoopPass(t.ed);
  ASSERT_GT(t.con().scrolls, 0);
  EXPECT_EQ(t.ed.rooms.description[1], std::string(200, 'x'));

  TestEditor fresh = twoRooms({});
  fresh.ed.state = t.ed.state;
  fresh.ed.rooms = t.ed.rooms;
  redrawMainScreen(fresh.ed);
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      ASSERT_EQ(cellAt(t.con(), r, c), cellAt(fresh.con(), r, c)) << r << "," << c;
    }
  }
}

}  // namespace
}  // namespace tarvo
