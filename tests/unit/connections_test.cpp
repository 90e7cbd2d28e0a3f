#include "commands/connections.h"

#include <gtest/gtest.h>

#include "core/main_loop.h"
#include "invariants.h"
#include "screen/prompt_rows.h"
#include "test_editor.h"
#include "text/text.h"

namespace tarvo {
namespace {

using testing::Step;
using testing::TestEditor;
using testing::typed;

const std::string NoFree = "No available connections for current room. Press any Key.";
const std::string Menu = "[E]nter a Room Number, [S]earch Room Descriptions, or [Q]uit:";
const std::string Number = "Enter the room number, or 0 to abort:";
const std::string SearchFor = "Enter Text to search for:";
const std::string More = "Search for more matches (y/N)?";
const std::string UseIt = "Do you want to use this room (y/N)?";
const std::string AddDirection = "Press Direction to add Connection, or Q to Quit:";
const std::string RemoveDirection = "Press Direction to Remove Connection, or Q to Quit:";
const std::string NoMatch = "No matching area found. Press any key.";
const std::string NoMore = "No more matching area(s) found. Press any key.";

std::string addBack(char letter) {
  return std::string("Do you want to add a ") + letter + " connection to the new room? (Y/n)";
}
std::string removeBack(char letter) {
  return std::string("Do you want to remove a ") + letter + " connection to the new room? (Y/n)";
}

// Room 5 links north to 1 and west to 4; room 8 links west to 6; 12 is "Great HALL".
struct ConnectionsTest : ::testing::Test {
  TestEditor m;
  ConnectionsTest() { m.emptyMap(30, 5); }
  bool checkInvariants = true;
  void SetUp() override {
    m.room(1, "Gate", {{'S', 5}});
    m.room(4, "Kitchen hall", {{'E', 5}});
    m.room(5, "Tower", {{'N', 1}, {'W', 4}});
    m.room(6, "Yard", {{'E', 8}});
    m.room(8, "Stable", {{'W', 6}});
    m.room(12, "Great HALL");
    m.room(20, "Hallway");
  }
  void TearDown() override {
    if (checkInvariants) {
      EXPECT_TRUE(roomTableInvariantsHold(m.ed));
    }
  }
  void expectUnchanged() {
    EXPECT_EQ(m.exits(5), "NW");
    EXPECT_EQ(m.link(5, 'N'), 1);
    EXPECT_EQ(m.link(5, 'W'), 4);
    EXPECT_FALSE(m.ed.state.changedFlag);
  }
};

TEST_F(ConnectionsTest, AddRefusedWhenEveryLinkIsSet) {
  m.room(5, "Tower", {{'N', 1}, {'S', 1}, {'W', 4}, {'E', 4}, {'U', 6}, {'D', 6}});
  m.run(AddConnection, {{"", NoFree, {'x'}}});
  EXPECT_FALSE(m.ed.state.changedFlag);
}

TEST_F(ConnectionsTest, AnyKeyButEOrSAtTheMenuEndsWithoutEcho) {
  for (char key : {'q', 'Q', 'x', 'a', '\r', '\x1b', '8'}) {
    TestEditor t;
    t.emptyMap(30, 5);
    t.room(5, "Tower", {{'N', 1}});
    t.room(1, "Gate");
    t.run(AddConnection, {{Menu, "", {key}}});
    EXPECT_EQ(t.prompt(), Menu) << int(key);
    EXPECT_FALSE(t.ed.state.changedFlag);
  }
}

struct TypedCase {
  std::string text;
  std::string message;  // "" when the command ends silently
  bool rowsCleared;     // the refusal clears both rows afterwards
};

TEST_F(ConnectionsTest, TypedNumbersThatEndTheCommand) {
  const TypedCase cases[] = {
      {"0", "", false},
      {"", "", false},
      {"none", "", false},
      {"0.9", "", false},
      {"301", "Illegal room number. Press any key.", true},
      {"-1", "Illegal room number. Press any key.", true},
      {"-0.5", "Illegal room number. Press any key.", true},
      {"99999", "Illegal room number. Press any key.", true},
      {"31", "Only 30 are being used. Press any key.", false},
      {"45", "Only 30 are being used. Press any key.", false},
      {"300.9", "Only 30 are being used. Press any key.", false},
  };
  for (const TypedCase& c : cases) {
    SetUp();
    m.ed.state.changedFlag = false;
    std::vector<Step> steps = {{Menu, "", {'e'}}, {Number, "", typed(c.text)}};
    if (!c.message.empty()) steps.push_back({Number + c.text, c.message, {'x'}});
    m.run(AddConnection, steps);
    EXPECT_EQ(m.message(), "") << c.text;
    EXPECT_EQ(m.prompt(), c.rowsCleared ? "" : Number + c.text) << c.text;
    expectUnchanged();
    EXPECT_EQ(m.ed.state.roomCount, 30);
  }
}

TEST_F(ConnectionsTest, TypedNumberIsRoundedDown) {
  m.run(AddConnection, {{Menu, "", {'E'}},
                        {Number, "", typed("6.9")},
                        {AddDirection, "", {keys::Right}},
                        {addBack('W'), "", {'\r'}},
                        {addBack('W') + " Y", "Opposite connection added. Press any Key.", {'x'}}});
  EXPECT_EQ(m.link(5, 'E'), 6);
  EXPECT_EQ(m.link(6, 'W'), 5);
}

TEST_F(ConnectionsTest, LinkEastWithDefaultYesLinksBothWays) {
  TestEditor t;
  t.emptyMap(30, 5);
  t.room(5, "Tower", {{'N', 1}});
  t.room(1, "Gate");
  t.room(8, "Stable", {{'N', 1}});
  t.run(AddConnection, {{Menu, "", {'e'}},
                        {Number, "", typed("8")},
                        {AddDirection, "", {keys::Right}},
                        {addBack('W'), "", {'\r'}},
                        {addBack('W') + " Y", "Opposite connection added. Press any Key.", {'x'}}});
  EXPECT_EQ(t.link(5, 'E'), 8);
  EXPECT_EQ(t.exits(5), "NE");
  EXPECT_EQ(t.link(8, 'W'), 5);
  EXPECT_EQ(t.exits(8), "NW");
  EXPECT_TRUE(t.ed.state.changedFlag);
  EXPECT_EQ(t.ed.state.currentRoom, 5);
  EXPECT_NE(rowText(t.ed.console, 10).find("East  [Room 8]"), std::string::npos);
  EXPECT_TRUE(roomTableInvariantsHold(t.ed));
}

TEST_F(ConnectionsTest, LinkWithNoAtTheOppositeQuestion) {
  m.run(AddConnection,
        {{Menu, "", {'e'}},
         {Number, "", typed("12")},
         {AddDirection, "", {'9'}},
         {addBack('D'), "", {'n'}},
         {addBack('D') + " N", "Opposite connection not added. Press any Key.", {'x'}}});
  EXPECT_EQ(m.link(5, 'U'), 12);
  EXPECT_EQ(m.exits(5), "NWU");
  EXPECT_EQ(m.exits(12), "");
  EXPECT_TRUE(m.ed.state.changedFlag);
}

TEST_F(ConnectionsTest, TakenOppositeLinkMakesOnlyTheFirstLink) {
  m.run(AddConnection, {{Menu, "", {'e'}},
                        {Number, "", typed("8")},
                        {AddDirection, "", {'6'}},
                        {"Can't autoadd opposite connection. Press any key.", "", {'x'}}});
  EXPECT_EQ(m.link(5, 'E'), 8);
  EXPECT_EQ(m.exits(5), "NWE");
  EXPECT_EQ(m.link(8, 'W'), 6);
  EXPECT_EQ(m.exits(8), "W");
  EXPECT_TRUE(m.ed.state.changedFlag);
}

TEST_F(ConnectionsTest, DirectionLoopIgnoresEverythingButAFreeDirectionOrQ) {
  // N and W are taken, letters are no directions, Home and Enter give none.
  m.run(AddConnection,
        {{Menu, "", {'e'}},
         {Number, "", typed("12")},
         {AddDirection,
          "",
          {keys::Up, '8', 'w', 'e', 's', 'r', keys::Home, '\r', keys::Left, '\x1b', '2'}},
         {addBack('N'), "", {'x'}},
         {addBack('N') + " Y", "Opposite connection added. Press any Key.", {'x'}}});
  EXPECT_EQ(m.link(5, 'S'), 12);
  EXPECT_EQ(m.link(12, 'N'), 5);
  for (std::size_t i = 4; i < 15; ++i) EXPECT_EQ(m.device.seen.at(i).prompt, AddDirection) << i;
}

TEST_F(ConnectionsTest, QuitAtTheDirectionPrompt) {
  m.run(AddConnection, {{Menu, "", {'e'}},
                        {Number, "", typed("12")},
                        {AddDirection, "", {'x', 'q'}},
                        {"Connection aborted. Press any key.", "", {'x'}}});
  expectUnchanged();
}

TEST_F(ConnectionsTest, LinkToItselfWhenTheWayBackIsTaken) {
  m.run(AddConnection, {{Menu, "", {'e'}},
                        {Number, "", typed("5")},
                        {AddDirection, "", {keys::Down}},
                        {"Can't autoadd opposite connection. Press any key.", "", {'x'}}});
  EXPECT_EQ(m.exits(5), "NWS");
  EXPECT_EQ(m.link(5, 'S'), 5);
  EXPECT_EQ(m.link(5, 'N'), 1);
}

TEST_F(ConnectionsTest, LinkToItselfWithBothDirectionsFree) {
  m.run(AddConnection, {{Menu, "", {'e'}},
                        {Number, "", typed("5")},
                        {AddDirection, "", {keys::End}},
                        {addBack('U'), "", {'\r'}},
                        {addBack('U') + " Y", "Opposite connection added. Press any Key.", {'x'}}});
  EXPECT_EQ(m.exits(5), "NWDU");
  EXPECT_EQ(m.link(5, 'D'), 5);
  EXPECT_EQ(m.link(5, 'U'), 5);
}

TEST_F(ConnectionsTest, TargetWithoutDescriptionIsAllowed) {
  m.run(AddConnection, {{Menu, "", {'e'}},
                        {Number, "", typed("30")},
                        {AddDirection, "", {keys::Right}},
                        {addBack('W'), "", {'\r'}},
                        {addBack('W') + " Y", "Opposite connection added. Press any Key.", {'x'}}});
  EXPECT_EQ(m.link(5, 'E'), 30);
  EXPECT_EQ(m.link(30, 'W'), 5);
}

TEST_F(ConnectionsTest, SearchGoesOnWithYesAndStopsWithEnter) {
  m.run(AddConnection, {{Menu, "", {'s'}},
                        {SearchFor, "", typed("hall")},
                        {"[Room 4] Kitchen hall", More, {'y'}},
                        {"[Room 12] Great HALL", More, {'\r'}},
                        {"[Room 12] Great HALL", UseIt, {'\r'}},
                        {"[Room 12] Great HALL", NoMore, {'x'}},
                        {Menu, "", {'q'}}});
  expectUnchanged();
  // The answer is echoed over the question's trailing blank.
  EXPECT_EQ(m.device.seen.at(6).cursorRow, 24);
  EXPECT_EQ(m.device.seen.at(6).cursorColumn, 2 + static_cast<int>(More.size()));
  EXPECT_EQ(m.device.seen.at(7).cursorColumn, 2 + static_cast<int>(More.size()));
  EXPECT_EQ(m.device.seen.at(8).cursorColumn, 3 + static_cast<int>(UseIt.size()));
}

TEST_F(ConnectionsTest, SearchTakesTheRoomAndLinksIt) {
  m.run(AddConnection, {{Menu, "", {'s'}},
                        {SearchFor, "", typed("HALL")},
                        {"[Room 4] Kitchen hall", More, {'y'}},
                        {"[Room 12] Great HALL", More, {'n'}},
                        {"[Room 12] Great HALL", UseIt, {'y'}},
                        {AddDirection, "", {'2'}},
                        {addBack('N'), "", {'\r'}},
                        {addBack('N') + " Y", "Opposite connection added. Press any Key.", {'x'}}});
  EXPECT_EQ(m.link(5, 'S'), 12);
  EXPECT_EQ(m.link(12, 'N'), 5);
}

TEST_F(ConnectionsTest, SearchWithoutMatchReturnsToTheMenu) {
  m.run(AddConnection, {{Menu, "", {'s'}},
                        {SearchFor, "", typed("dungeon")},
                        {SearchFor + " dungeon", NoMatch, {'x'}},
                        {Menu, "", {'q'}}});
  expectUnchanged();
}

TEST_F(ConnectionsTest, SearchBlankCountsAndCaseOnlyForLetters) {
  m.run(AddConnection, {{Menu, "", {'s'}},
                        {SearchFor, "", typed("tha")},
                        {SearchFor + " tha", NoMatch, {'x'}},
                        {Menu, "", {'s'}},
                        {SearchFor, "", typed("T hA")},
                        {"[Room 12] Great HALL", More, {'\r'}},
                        {"[Room 12] Great HALL", UseIt, {'\r'}},
                        {"[Room 12] Great HALL", NoMore, {'x'}},
                        {Menu, "", {'q'}}});
}

TEST_F(ConnectionsTest, SearchOffersOnlyRoomsUpToTheCount) {
  m.ed.state.roomCount = 12;
  m.ed.rooms.description[20].clear();
  m.run(AddConnection, {{Menu, "", {'s'}},
                        {SearchFor, "", typed("hall")},
                        {"[Room 4] Kitchen hall", More, {'y'}},
                        {"[Room 12] Great HALL", More, {'y'}},
                        {"[Room 12] Great HALL", NoMore, {'x'}},
                        {Menu, "", {'Q'}}});
}

TEST_F(ConnectionsTest, EmptySearchTextReturnsToTheMenuAtOnce) {
  m.run(
      AddConnection,
      {{Menu, "", {'s'}}, {SearchFor, "", typed("")}, {Menu, "", {'e'}}, {Number, "", typed("0")}});
  expectUnchanged();
}

TEST_F(ConnectionsTest, RemoveRefusedWithoutLinks) {
  m.room(5, "Tower");
  m.run(RemoveConnection, {{"", "No connections available for deleting. Press any Key.", {'x'}}});
  EXPECT_FALSE(m.ed.state.changedFlag);
  // The room view is not drawn for a refusal.
  EXPECT_EQ(rowText(m.ed.console, 2).find("Current Room"), std::string::npos);
}

TEST_F(ConnectionsTest, RemoveNorthFromENSLeavesSE) {
  m.room(5, "Tower", {{'E', 8}, {'N', 1}, {'S', 12}});
  m.room(8, "Stable", {{'W', 5}});
  m.room(12, "Great HALL", {{'N', 5}});
  m.run(RemoveConnection,
        {{RemoveDirection, "", {keys::Up}},
         {removeBack('S'), "", {'\r'}},
         {removeBack('S') + " Y", "Opposite connection deleted. Press any Key.", {'x'}}});
  EXPECT_EQ(m.exits(5), "SE");
  EXPECT_EQ(m.link(5, 'N'), 0);
  EXPECT_EQ(m.exits(1), "");
  EXPECT_EQ(m.link(1, 'S'), 0);
  EXPECT_TRUE(m.ed.state.changedFlag);
  EXPECT_NE(rowText(m.ed.console, 2).find("Current Room [Room 5]"), std::string::npos);
}

TEST_F(ConnectionsTest, RemoveWithNoAtTheOppositeQuestion) {
  m.run(RemoveConnection,
        {{RemoveDirection, "", {'4'}},
         {removeBack('E'), "", {'N'}},
         {removeBack('E') + " N", "Opposite connection not deleted. Press any Key.", {'x'}}});
  EXPECT_EQ(m.exits(5), "N");
  EXPECT_EQ(m.link(4, 'E'), 5);
  EXPECT_EQ(m.exits(4), "E");
  EXPECT_TRUE(m.ed.state.changedFlag);
}

TEST_F(ConnectionsTest, RemoveWhenTheWayBackLeadsElsewhere) {
  m.room(5, "Tower", {{'E', 8}});
  m.run(RemoveConnection, {{RemoveDirection, "", {keys::Right}},
                           {"No opposite connection to delete. Press any key.", "", {'x'}}});
  EXPECT_EQ(m.exits(5), "");
  EXPECT_EQ(m.link(8, 'W'), 6);
  EXPECT_NE(rowText(m.ed.console, 2).find("Current Room [Room 5]"), std::string::npos);
}

TEST_F(ConnectionsTest, RemoveDirectionLoopIgnoresDirectionsWithoutLinks) {
  m.run(RemoveConnection,
        {{RemoveDirection, "", {keys::Down, '6', 'n', 'w', keys::PgUp, '\r', '8'}},
         {removeBack('S'), "", {'y'}},
         {removeBack('S') + " Y", "Opposite connection deleted. Press any Key.", {'x'}}});
  EXPECT_EQ(m.exits(5), "W");
  EXPECT_EQ(m.exits(1), "");
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(m.device.seen.at(i).prompt, RemoveDirection) << i;
}

TEST_F(ConnectionsTest, QuitAtTheRemovePromptStillShowsTheRoomView) {
  m.run(RemoveConnection,
        {{RemoveDirection, "", {'x', 'Q'}}, {"Deletion aborted. Press any key.", "", {'x'}}});
  expectUnchanged();
  EXPECT_NE(rowText(m.ed.console, 2).find("Current Room [Room 5]"), std::string::npos);
}

TEST_F(ConnectionsTest, RemoveLinkToItself) {
  m.room(5, "Tower", {{'N', 5}, {'S', 5}});
  m.run(RemoveConnection,
        {{RemoveDirection, "", {'8'}},
         {removeBack('S'), "", {'\r'}},
         {removeBack('S') + " Y", "Opposite connection deleted. Press any Key.", {'x'}}});
  EXPECT_EQ(m.exits(5), "");
}

TEST_F(ConnectionsTest, RemoveLinksThatNameNoRoom) {
  // Links a damaged file brought in: only a positive link lets the command start, and a link
  // outside the table is removed without looking for its way back.
  checkInvariants = false;
  m.room(5, "Tower", {{'N', -3}, {'S', 999}});
  m.run(RemoveConnection, {{RemoveDirection, "", {keys::Up}},
                           {"No opposite connection to delete. Press any key.", "", {'x'}}});
  EXPECT_EQ(m.exits(5), "S");
  clearPromptRows(m.ed.console);
  m.run(RemoveConnection, {{RemoveDirection, "", {keys::Down}},
                           {"No opposite connection to delete. Press any key.", "", {'x'}}});
  EXPECT_EQ(m.exits(5), "");
  clearPromptRows(m.ed.console);
  m.room(5, "Tower", {{'N', -3}});
  m.run(RemoveConnection, {{"", "No connections available for deleting. Press any Key.", {'x'}}});
  EXPECT_EQ(m.exits(5), "N");
}

// A whole pass of the main loop: the key the direction loop leaves behind runs no later command,
// which would otherwise ask for keys the script does not have.
TEST_F(ConnectionsTest, MainLoopPassEndsWithTheConnectionCommands) {
  struct Case {
    std::vector<Key> keys;
  };
  const Case cases[] = {
      {{'c', 'e', '1', '2', '\r', keys::Right, '\r', 'x'}},
      {{'C', 'e', '1', '2', '\r', 'q', 'x'}},
      {{'r', keys::Up, '\r', 'x'}},
      {{'R', 'Q', 'x'}},
  };
  for (const Case& c : cases) {
    SetUp();
    for (Key k : c.keys) m.key(k);
    EXPECT_NO_THROW(mainLoopPass(m.ed));
    EXPECT_TRUE(m.device.keys.empty());
    EXPECT_EQ(m.prompt(), "");
    EXPECT_EQ(m.message(), "");
    EXPECT_TRUE(roomTableInvariantsHold(m.ed));
  }
}

}  // namespace
}  // namespace tarvo
