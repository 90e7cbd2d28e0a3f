#include "commands/add_room.h"

#include <gtest/gtest.h>

#include "core/main_loop.h"
#include "invariants.h"
#include "screen/prompt_rows.h"
#include "test_editor.h"

namespace tarvo {
namespace {

using testing::Step;
using testing::TestEditor;
using testing::typed;

const std::string Kind = "Add A Room:  [S]eparate Room, [C]onnecting room or [Q]uit:";
const std::string How = "[E]nter a Room Number, or [A]utomatically find one, or [Q]uit:";
const std::string Number = "Enter the room number, or 0 to abort:";
const std::string Describe = "Enter Room Description:";
const std::string Direction = "Press Direction to add Room, or Q to Quit:";
const std::string Aborted = "Room aborted. Press any key.";

// Rooms 1-4 in use and linked in a row; room 5 the current room with a north and a west link.
struct AddRoomTest : ::testing::Test {
  TestEditor m;
  AddRoomTest() { m.emptyMap(30, 5); }
  void SetUp() override {
    m.room(1, "Gate", {{'E', 2}});
    m.room(2, "Yard", {{'W', 1}, {'E', 3}});
    m.room(3, "Hall", {{'W', 2}});
    m.room(4, "Cellar");
    m.room(5, "Tower", {{'W', 4}, {'D', 3}});
  }
  void TearDown() override { EXPECT_TRUE(roomTableInvariantsHold(m.ed)); }
};

TEST_F(AddRoomTest, WithoutCurrentRoomRoomOneIsAddedAtOnce) {
  TestEditor fresh;
  fresh.emptyMap(30, 0);
  fresh.run(AddRoom,
            {{Describe, "", typed("Entrance")}, {"Room 1 added. Press any key.", "", {'x'}}});
  EXPECT_EQ(fresh.ed.rooms.description[1], "Entrance");
  EXPECT_EQ(fresh.ed.state.currentRoom, 1);
  EXPECT_TRUE(fresh.ed.state.changedFlag);
  EXPECT_TRUE(roomTableInvariantsHold(fresh.ed));
}

TEST_F(AddRoomTest, FirstQuestionEchoesQForEveryOtherKeyAndEnds) {
  for (Key key : std::vector<Key>{'q', 'Q', 'x', 'a', keys::Enter, keys::Esc, '8'}) {
    TestEditor t;
    t.emptyMap(30, 5);
    t.room(5, "Tower");
    t.run(AddRoom, {{Kind, "", {key}}});
    EXPECT_EQ(t.prompt(), Kind + "Q") << "key " << key;
    EXPECT_EQ(cellAt(t.ed.console, 23, 2 + static_cast<int>(Kind.size())).fg, NormalColour);
    EXPECT_FALSE(t.ed.state.changedFlag);
    EXPECT_EQ(t.ed.state.roomCount, 30);
  }
}

TEST_F(AddRoomTest, FirstQuestionTakesEitherCase) {
  for (char key : {'c', 'C'}) {
    TestEditor t;
    t.emptyMap(30, 5);
    t.room(5, "Tower", {{'N', 1}, {'S', 2}, {'W', 3}, {'E', 4}, {'U', 1}, {'D', 2}});
    t.run(AddRoom,
          {{Kind, "", {key}},
           {Kind + "C", "No available connections for current room. Press any Key.", {'x'}}});
  }
  for (char key : {'s', 'S'}) {
    TestEditor t;
    t.emptyMap(30, 5);
    t.room(5, "Tower");
    t.run(AddRoom, {{Kind, "", {key}}, {How, "", {'q'}}});
  }
}

TEST_F(AddRoomTest, ConnectingRoomRefusedWhenEveryLinkIsSet) {
  m.room(5, "Tower", {{'N', 1}, {'S', 2}, {'W', 3}, {'E', 4}, {'U', 1}, {'D', 2}});
  m.run(AddRoom,
        {{Kind, "", {'c'}},
         {Kind + "C", "No available connections for current room. Press any Key.", {'x'}}});
  EXPECT_EQ(m.ed.rooms.description[6], "");
  EXPECT_FALSE(m.ed.state.changedFlag);
}

TEST_F(AddRoomTest, QuitAtTheSecondQuestionChangesNothing) {
  m.run(AddRoom, {{Kind, "", {'s'}}, {How, "", {'Q'}}});
  EXPECT_EQ(m.ed.rooms.description[6], "");
  EXPECT_FALSE(m.ed.state.changedFlag);
}

struct TypedCase {
  std::string text;
  std::string message;  // "" when the command ends silently
};

TEST_F(AddRoomTest, TypedNumbersThatEndTheCommand) {
  const TypedCase cases[] = {
      {"0", ""},
      {"", ""},
      {"abc", ""},
      {"0.4", ""},
      {"301", "Illegal room number. Press any key."},
      {"-1", "Illegal room number. Press any key."},
      {"70000", "Illegal room number. Press any key."},
      {"-0.6", "Illegal room number. Press any key."},
      {"4", "Room already occupied. Press any key."},
      {"&H3", "Room already occupied. Press any key."},
  };
  for (const TypedCase& c : cases) {
    TestEditor t;
    t.emptyMap(30, 5);
    t.room(3, "Hall");
    t.room(4, "Cellar");
    t.room(5, "Tower");
    std::vector<Step> steps = {{Kind, "", {'s'}}, {How, "", {'e'}}, {Number, "", typed(c.text)}};
    if (!c.message.empty()) steps.push_back({Number + c.text, c.message, {'x'}});
    t.run(AddRoom, steps);
    // Refusals clear both rows; a silent end leaves the question and the typed text.
    if (!c.message.empty()) {
      EXPECT_EQ(t.prompt(), "") << c.text;
      EXPECT_EQ(t.message(), "") << c.text;
    }
    EXPECT_FALSE(t.ed.state.changedFlag) << c.text;
    EXPECT_EQ(t.ed.state.roomCount, 30) << c.text;
    EXPECT_EQ(t.ed.state.currentRoom, 5) << c.text;
    EXPECT_TRUE(roomTableInvariantsHold(t.ed)) << c.text;
  }
}

TEST_F(AddRoomTest, TypedNumberIsRoundedHalfToEven) {
  for (auto [text, room] : {std::pair{"6.5", 6}, {"7.5", 8}, {"6.4", 6}, {"  9", 9}, {"10x", 10}}) {
    TestEditor t;
    t.emptyMap(30, 5);
    t.room(5, "Tower");
    t.run(AddRoom, {{Kind, "", {'s'}},
                    {How, "", {'e'}},
                    {Number, "", typed(text)},
                    {Describe, "", typed("New")},
                    {"Room " + std::to_string(room) + " added. Press any key.", "", {'x'}}});
    EXPECT_EQ(t.ed.rooms.description[room], "New") << text;
    EXPECT_EQ(t.ed.state.currentRoom, room) << text;
  }
}

TEST_F(AddRoomTest, TypedRoomWithLinksButNoDescriptionIsAcceptedAndCleared) {
  m.room(7, "", {{'N', 1}});
  m.run(AddRoom, {{Kind, "", {'s'}},
                  {How, "", {'e'}},
                  {Number, "", typed("7")},
                  {Describe, "", typed("Attic")},
                  {"Room 7 added. Press any key.", "", {'x'}}});
  EXPECT_EQ(m.ed.rooms.description[7], "Attic");
  EXPECT_EQ(m.exits(7), "");
  EXPECT_EQ(m.link(7, 'N'), 0);
}

TEST_F(AddRoomTest, TypedNumberAboveTheCountRaisesIt) {
  m.run(AddRoom, {{Kind, "", {'s'}},
                  {How, "", {'e'}},
                  {Number, "", typed("45")},
                  {Number + "45", "Number of Rooms adjusted to 45 . Press any key.", {'x'}},
                  {Describe, "", typed("Far")},
                  {"Room 45 added. Press any key.", "", {'x'}}});
  EXPECT_EQ(m.ed.state.roomCount, 45);
  EXPECT_EQ(m.ed.rooms.description[45], "Far");
  EXPECT_EQ(m.ed.state.currentRoom, 45);
}

TEST_F(AddRoomTest, AdjustedCountMessageIsYellowFromColumnTwo) {
  m.key('s');
  m.key('e');
  for (Key k : typed("45")) m.key(k);
  EXPECT_THROW(AddRoom(m.ed), ScriptEnded);  // stopped while the message waits
  EXPECT_EQ(rowText(m.ed.console, 24, 2, 49), "Number of Rooms adjusted to 45 . Press any key. ");
  EXPECT_EQ(cellAt(m.ed.console, 24, 2).fg, PromptColour);
  EXPECT_EQ(cellAt(m.ed.console, 24, 31).fg, PromptColour);
}

TEST_F(AddRoomTest, OtherKeysAtTheSecondQuestionSearchAutomatically) {
  // Room 6 has a link but no description, so it is not free; 7 is the first free room.
  for (Key key : std::vector<Key>{'a', 'x', 'A', keys::Enter, keys::Esc}) {
    TestEditor t;
    t.emptyMap(30, 5);
    t.room(1, "A");
    t.room(2, "B");
    t.room(3, "C");
    t.room(4, "D");
    t.room(5, "Tower");
    t.room(6, "", {{'S', 5}});
    t.run(AddRoom, {{Kind, "", {'s'}},
                    {How, "", {key}},
                    {How, "Empty room found at 7 . Press any key.", {'x'}},
                    {Describe, "", typed("Found")},
                    {"Room 7 added. Press any key.", "", {'x'}}});
    EXPECT_EQ(t.ed.rooms.description[7], "Found");
    EXPECT_EQ(t.ed.state.roomCount, 30);
    EXPECT_TRUE(roomTableInvariantsHold(t.ed));
  }
}

TEST_F(AddRoomTest, AutomaticSearchPassesOverARoomThatALinkLeadsTo) {
  // Room 6 is blank, but room 5 leads south to it: it is taken, so 7 is handed out.
  TestEditor t;
  t.emptyMap(30, 5);
  for (int r = 1; r <= 4; ++r) t.room(r, "Room");
  t.room(5, "Tower", {{'S', 6}});
  t.run(AddRoom, {{Kind, "", {'s'}},
                  {How, "", {'a'}},
                  {How, "Empty room found at 7 . Press any key.", {'x'}},
                  {Describe, "", typed("Found")},
                  {"Room 7 added. Press any key.", "", {'x'}}});
  EXPECT_EQ(t.ed.rooms.description[7], "Found");
  EXPECT_TRUE(roomFree(t.ed.rooms, 6));
}

TEST_F(AddRoomTest, AutomaticSearchAboveTheCountRaisesIt) {
  TestEditor t;
  t.emptyMap(3, 1);
  t.room(1, "A", {{'E', 2}});
  t.room(2, "B");
  t.room(3, "C");
  t.run(AddRoom, {{Kind, "", {'s'}},
                  {How, "", {'a'}},
                  {How, "Number of Rooms adjusted to 4 . Press any key.", {'x'}},
                  {Describe, "", typed("D")},
                  {"Room 4 added. Press any key.", "", {'x'}}});
  EXPECT_EQ(t.ed.state.roomCount, 4);
  EXPECT_TRUE(roomTableInvariantsHold(t.ed));
}

TEST_F(AddRoomTest, AutomaticSearchWithEveryRoomTaken) {
  TestEditor t;
  t.emptyMap(300, 1);
  for (int r = 1; r <= 300; ++r) t.room(r, "R");
  t.run(
      AddRoom,
      {{Kind, "", {'s'}}, {How, "", {'a'}}, {How, "No empty rooms found. Press any key.", {'x'}}});
  EXPECT_EQ(t.message(), "");
  EXPECT_EQ(t.prompt(), How);
  EXPECT_FALSE(t.ed.state.changedFlag);
  EXPECT_TRUE(roomTableInvariantsHold(t.ed));
}

TEST_F(AddRoomTest, SeparateRoomWithEmptyDescriptionIsStillAdded) {
  m.run(AddRoom, {{Kind, "", {'s'}},
                  {How, "", {'a'}},
                  {How, "Empty room found at 6 . Press any key.", {'x'}},
                  {Describe, "", typed("")},
                  {"Room 6 added. Press any key.", "", {'x'}}});
  EXPECT_EQ(m.ed.state.currentRoom, 6);
  EXPECT_TRUE(m.ed.state.changedFlag);
  EXPECT_TRUE(roomFree(m.ed.rooms, 6));
}

TEST_F(AddRoomTest, DescriptionRefusesTheDoubleQuote) {
  m.run(AddRoom, {{Kind, "", {'s'}},
                  {How, "", {'e'}},
                  {Number, "", typed("12")},
                  {Describe, "", typed("a\"b")},
                  {"Room 12 added. Press any key.", "", {'x'}}});
  EXPECT_EQ(m.ed.rooms.description[12], "ab");
  EXPECT_EQ(m.device.beeps, 1);
}

TEST_F(AddRoomTest, SeparateRoomShowsItsViewAndBecomesCurrent) {
  m.run(AddRoom, {{Kind, "", {'s'}},
                  {How, "", {'e'}},
                  {Number, "", typed("12")},
                  {Describe, "", typed("Pantry")},
                  {"Room 12 added. Press any key.", "", {'x'}}});
  EXPECT_EQ(m.ed.state.currentRoom, 12);
  EXPECT_NE(rowText(m.ed.console, 2).find("Current Room [Room 12]"), std::string::npos);
  EXPECT_NE(rowText(m.ed.console, 3).find("Pantry"), std::string::npos);
}

// The connecting path from room 5, which already links W and D.
std::vector<Step> connectTo12(std::vector<Key> directionKeys, Key answer, std::string opposite) {
  return {
      {Kind, "", {'c'}},
      {How, "", {'e'}},
      {Number, "", typed("12")},
      {Direction, "", directionKeys},
      {Describe, "", typed("Loft")},
      {"Do you want to add a " + opposite + " connection to the new room? (Y/n):", "", {answer}}};
}

TEST_F(AddRoomTest, ConnectingNorthWithDefaultYesLinksBothWays) {
  auto steps = connectTo12({keys::Up}, keys::Enter, "S");
  steps.push_back({"Do you want to add a S connection to the new room? (Y/n): Y",
                   "Opposite connection added. Press any Key.",
                   {'x'}});
  m.run(AddRoom, steps);
  EXPECT_EQ(m.link(5, 'N'), 12);
  EXPECT_EQ(m.exits(5), "WDN");
  EXPECT_EQ(m.link(12, 'S'), 5);
  EXPECT_EQ(m.exits(12), "S");
  EXPECT_EQ(m.ed.rooms.description[12], "Loft");
  EXPECT_EQ(m.ed.state.currentRoom, 5);
  EXPECT_TRUE(m.ed.state.changedFlag);
  // The room view of room 5 shows the new neighbour to the north.
  EXPECT_NE(rowText(m.ed.console, 4).find("North [Room 12]"), std::string::npos);
}

TEST_F(AddRoomTest, ConnectingWithNoLeavesTheNewRoomWithoutLinks) {
  auto steps = connectTo12({'6'}, 'n', "W");
  steps.push_back({"Do you want to add a W connection to the new room? (Y/n): N",
                   "Opposite connection not added. Press any Key.",
                   {'x'}});
  m.run(AddRoom, steps);
  EXPECT_EQ(m.link(5, 'E'), 12);
  EXPECT_EQ(m.exits(5), "WDE");
  EXPECT_EQ(m.exits(12), "");
  for (char d : std::string("NSWEUD")) EXPECT_EQ(m.link(12, d), 0);
}

TEST_F(AddRoomTest, DirectionLoopIgnoresEverythingButAUsableDirectionOrQ) {
  // Letters are never directions; W and D are taken; Home is no direction.
  auto steps = connectTo12({'n', 's', 'e', 'r', 'd', keys::Left, '4', keys::End, keys::Home,
                            keys::Enter, keys::Esc, keys::PgUp},
                           'y', "D");
  steps.push_back({"Do you want to add a D connection to the new room? (Y/n): Y",
                   "Opposite connection added. Press any Key.",
                   {'x'}});
  m.run(AddRoom, steps);
  EXPECT_EQ(m.link(5, 'U'), 12);
  EXPECT_EQ(m.link(12, 'D'), 5);
  // The prompt stays as it was while keys are ignored.
  for (std::size_t i = 5; i <= 16; ++i) EXPECT_EQ(m.device.seen.at(i).prompt, Direction) << i;
}

TEST_F(AddRoomTest, DirectionWhoseLetterIsInTheExitsIsRefusedEvenWithoutALink) {
  // A damaged room: the letter N stands in the exits but the link is 0.
  m.ed.rooms.exits[5] = "WDN";
  m.run(AddRoom, {{Kind, "", {'c'}},
                  {How, "", {'e'}},
                  {Number, "", typed("12")},
                  {Direction, "", {keys::Up, 'q'}},
                  {Aborted, "", {'x'}}});
  EXPECT_EQ(m.link(5, 'N'), 0);
  m.ed.rooms.exits[5] = "WD";
}

TEST_F(AddRoomTest, QuitInTheDirectionLoopKeepsTheRaisedCount) {
  m.run(AddRoom, {{Kind, "", {'c'}},
                  {How, "", {'e'}},
                  {Number, "", typed("45")},
                  {Number + "45", "Number of Rooms adjusted to 45 . Press any key.", {'x'}},
                  {Direction, "", {'x', 'q'}},
                  {Aborted, "", {'x'}}});
  EXPECT_EQ(m.ed.state.roomCount, 45);
  EXPECT_FALSE(m.ed.state.changedFlag);
  EXPECT_EQ(m.ed.rooms.description[45], "");
  EXPECT_EQ(m.exits(5), "WD");
}

TEST_F(AddRoomTest, TypingTheCurrentRoomWithoutDescriptionLinksItToItself) {
  TestEditor t;
  t.emptyMap(30, 5);
  t.room(5, "", {{'E', 3}});
  t.room(3, "Hall", {{'W', 5}});
  t.run(AddRoom, {{Kind, "", {'c'}},
                  {How, "", {'e'}},
                  {Number, "", typed("5")},
                  {Direction, "", {keys::Up}},
                  {Describe, "", typed("Mirror")},
                  {"Do you want to add a S connection to the new room? (Y/n):", "", {'y'}},
                  {"Do you want to add a S connection to the new room? (Y/n): Y",
                   "Opposite connection added. Press any Key.",
                   {'x'}}});
  // Clearing the room dropped its east link; room 3 still points to it.
  EXPECT_EQ(t.exits(5), "NS");
  EXPECT_EQ(t.link(5, 'N'), 5);
  EXPECT_EQ(t.link(5, 'S'), 5);
  EXPECT_EQ(t.link(5, 'E'), 0);
  EXPECT_EQ(t.link(3, 'W'), 5);
  EXPECT_EQ(t.ed.rooms.description[5], "Mirror");
  EXPECT_TRUE(roomTableInvariantsHold(t.ed));
}

TEST_F(AddRoomTest, ConnectingWithAutomaticSearch) {
  m.run(AddRoom, {{Kind, "", {'c'}},
                  {How, "", {'a'}},
                  {How, "Empty room found at 6 . Press any key.", {'x'}},
                  {Direction, "", {'2'}},
                  {Describe, "", typed("Pit")},
                  {"Do you want to add a N connection to the new room? (Y/n):", "", {'Y'}},
                  {"Do you want to add a N connection to the new room? (Y/n): Y",
                   "Opposite connection added. Press any Key.",
                   {'x'}}});
  EXPECT_EQ(m.link(5, 'S'), 6);
  EXPECT_EQ(m.link(6, 'N'), 5);
}

// "A", "C", a new room, Up arrow: the pass ends with no other command run, which would ask for
// keys the script does not have.
TEST_F(AddRoomTest, MainLoopPassEndsWithTheConnectingRoom) {
  for (Key last : {keys::Up, Key('Q')}) {
    SetUp();
    clearRoom(m.ed.rooms, 12);
    for (char k : {'a', 'C', 'e', '1', '2', '\r'}) m.key(k);
    for (char k : {'s', 'e', 'd', 'r', 't', 'o', 'g', 'l', 'n'}) m.key(k);
    m.key(last);
    for (Key k : last == 'Q' ? std::vector<Key>{'x'} : std::vector<Key>{'L', '\r', '\r', 'x'}) {
      m.key(k);
    }
    EXPECT_NO_THROW(mainLoopPass(m.ed));
    EXPECT_TRUE(m.device.keys.empty());
    EXPECT_EQ(m.prompt(), "");
    EXPECT_EQ(m.message(), "");
    EXPECT_EQ(m.ed.state.currentRoom, 5);
    EXPECT_EQ(m.link(5, 'N'), last == 'Q' ? 0 : 12);
    EXPECT_FALSE(m.ed.state.quitFlag);
  }
}

}  // namespace
}  // namespace tarvo
