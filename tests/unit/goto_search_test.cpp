/*
 * Runs the room-jump and description-search commands with scripted keys and checks what the user
 * saw at each wait for a key, then the state left behind. A wait records the prompt row, the
 * message row and the cursor, so the tests follow a dialogue step by step. Both commands must end
 * with those two rows blank and the map not marked as changed, and they redraw the heading only
 * when the current room moves.
 */
#include <gtest/gtest.h>

#include "commands/goto_room.h"
#include "commands/search_descriptions.h"
#include "test_editor.h"

namespace tarvo {
namespace {

using testing::TestEditor;

TEST(GotoRoom, MovesOnlyInsideOneToTheRoomCount) {
  struct Case {
    const char* typed;
    int expected;  // current room afterwards; 3 means unchanged
  };
  // The number is rounded before the range check, halves going to the even neighbour: 2.5 gives 2
  // and 3.5 gives 4. So 29.6 becomes 30 and is accepted, while 30.6 becomes 31 and 0.4 becomes 0,
  // both refused. &H1E is hexadecimal for 30. Empty, non-numeric and very large input leaves the
  // room alone.
  const Case cases[] = {
      {"30", 30},   {"1", 1},     {"7", 7},     {"  12  ", 12}, {"2.5", 2}, {"3.5", 4},
      {"29.6", 30}, {"&H1E", 30}, {"31", 3},    {"0", 3},       {"-4", 3},  {"", 3},
      {"abc", 3},   {"30.6", 3},  {"70000", 3}, {"-70000", 3},  {"0.4", 3},
  };
  for (const Case& c : cases) {
    TestEditor t;
    t.numberedRooms(30, {7});  // an empty room is a target all the same
    t.ed.state.currentRoom = 3;
    t.run(GotoRoom, {std::string(c.typed) + "\r"});
    EXPECT_EQ(t.ed.state.currentRoom, c.expected) << c.typed;
    ASSERT_FALSE(t.device.seen.empty());
    EXPECT_EQ(t.device.seen[0].prompt, "Enter Room Number: [1 - 30]") << c.typed;
    // The number is typed one blank after the prompt.
    EXPECT_EQ(t.device.seen[0].cursorRow, 23);
    // The prompt's 27 characters fill columns 2 to 28 and the blank takes 29.
    EXPECT_EQ(t.device.seen[0].cursorColumn, 30);
    // No message either way, the prompt row blanked, and the view redrawn only on a move.
    EXPECT_EQ(t.prompt(), "") << c.typed;
    EXPECT_EQ(t.message(), "") << c.typed;
    EXPECT_EQ(t.heading(),
              c.expected == 3 ? "" : "Current Room [Room " + std::to_string(c.expected) + "]")
        << c.typed;
    EXPECT_FALSE(t.ed.state.changedFlag);
  }
}

TEST(GotoRoom, RangeFollowsTheRoomCount) {
  TestEditor t;
  t.numberedRooms(120);
  t.ed.state.currentRoom = 1;
  // The highest room is itself a valid target.
  t.run(GotoRoom, {"120\r"});
  EXPECT_EQ(t.device.seen[0].prompt, "Enter Room Number: [1 - 120]");
  EXPECT_EQ(t.ed.state.currentRoom, 120);
}

// Rooms 2, 9 and 12 hold "door" in some case; room 5 holds it only with a blank inside.
void doorMap(TestEditor& t) {
  t.numberedRooms(20);
  t.ed.rooms.description[2] = "Oak DOOR";
  t.ed.rooms.description[5] = "Doo r";
  t.ed.rooms.description[9] = "trapdoor";
  t.ed.rooms.description[12] = "The door-keeper";
  // Room 4 matches no search below, so ending in room 4 proves that no move took place.
  t.ed.state.currentRoom = 4;
}

const char* const SearchPrompt = "Enter Text to search for:";
// Enter counts as no to both questions. No here leads to MoveQuestion, and no there ends with
// NoMore, even if later rooms would match.
const char* const MoreQuestion = "Search for more matches (y/N)?";
const char* const MoveQuestion = "Do you want to move to this room (y/N)?";
const char* const NoneFound = "No matching area found. Press any key.";
const char* const NoMore = "No more matching area(s) found. Press any key.";

TEST(SearchDescriptions, Dialogues) {
  struct Case {
    const char* name;
    std::initializer_list<testing::ScriptPart> keys;
    std::vector<testing::Seen> seen;  // rows 23 and 24 at every wait after the search text
    int currentAfter;
  };
  // In the second-match case, y passes over room 2, n stops at room 9 and the last y moves there.
  // After a y at the last match the search finds nothing more and leaves the current room as it
  // was, so three times y ends in room 4.
  const Case cases[] = {
      {"three matches, y y y",
       {"door\r", "y", "y", "y", "x"},
       {{"[Room 2] Oak DOOR", MoreQuestion},
        {"[Room 9] trapdoor", MoreQuestion},
        {"[Room 12] The door-keeper", MoreQuestion},
        {"[Room 12] The door-keeper", NoMore}},
       4},
      {"stopped at the first and moved",
       {"DOOR\r", "\r", "Y"},
       {{"[Room 2] Oak DOOR", MoreQuestion}, {"[Room 2] Oak DOOR", MoveQuestion}},
       2},
      {"stopped at the second and moved",
       {"door\r", "y", "n", "y"},
       {{"[Room 2] Oak DOOR", MoreQuestion},
        {"[Room 9] trapdoor", MoreQuestion},
        {"[Room 9] trapdoor", MoveQuestion}},
       9},
      {"stopped and stayed",
       {"door\r", "\r", "\r", " "},
       {{"[Room 2] Oak DOOR", MoreQuestion},
        {"[Room 2] Oak DOOR", MoveQuestion},
        {"[Room 2] Oak DOOR", NoMore}},
       4},
      {"nothing matches", {"cellar\r", "q"}, {{"", NoneFound}}, 4},
      {"blanks are kept in the search text",
       {" door\r", "y", "y", "x"},
       {{"[Room 2] Oak DOOR", MoreQuestion},
        {"[Room 12] The door-keeper", MoreQuestion},
        {"[Room 12] The door-keeper", NoMore}},
       4},
      {"a blank inside must match exactly",
       {"o r\r", "y", "x"},
       {{"[Room 5] Doo r", MoreQuestion}, {"[Room 5] Doo r", NoMore}},
       4},
      {"an empty text ends at once", {"\r"}, {}, 4},
  };
  for (const Case& c : cases) {
    TestEditor t;
    doorMap(t);
    t.run(SearchDescriptions, c.keys);
    ASSERT_FALSE(t.device.seen.empty()) << c.name;
    EXPECT_EQ(t.device.seen[0].prompt, SearchPrompt) << c.name;
    EXPECT_EQ(t.device.seen[0].cursorColumn, 28) << c.name;  // after the prompt's blank
    // The first wait is the search text; one more per key typed into it.
    std::vector<testing::Seen> afterText(
        t.device.seen.begin() + static_cast<long>(c.keys.begin()->keys.size()),
        t.device.seen.end());
    // "door\r" takes five waits, which are skipped above. The sizes must agree before the loop
    // indexes both lists, and this also catches an extra or a missing wait; an empty text must
    // leave none.
    ASSERT_EQ(afterText.size(), c.seen.size()) << c.name;
    for (std::size_t i = 0; i < c.seen.size(); ++i) {
      EXPECT_EQ(afterText[i].prompt, c.seen[i].prompt) << c.name << " wait " << i;
      EXPECT_EQ(afterText[i].message, c.seen[i].message) << c.name << " wait " << i;
    }
    EXPECT_EQ(t.ed.state.currentRoom, c.currentAfter) << c.name;
    // The heading gives the room's number, not its description: room 2 shows as "Room 2", not "Oak
    // DOOR".
    EXPECT_EQ(t.heading(), c.currentAfter == 4
                               ? ""
                               : "Current Room [Room " + std::to_string(c.currentAfter) + "]")
        << c.name;
    EXPECT_EQ(t.prompt(), "") << c.name;
    EXPECT_EQ(t.message(), "") << c.name;
    EXPECT_FALSE(t.ed.state.changedFlag) << c.name;
  }
}

TEST(SearchDescriptions, CaseFoldsOnlyPlainLetters) {
  TestEditor t;
  t.numberedRooms(3);
  t.ed.rooms.description[2] = "caf\x82";  // cafe with e acute in code page 437
  t.ed.state.currentRoom = 1;
  // The first three letters match once folded, so the accented byte alone, 0x90 against 0x82,
  // makes the search fail.
  t.run(SearchDescriptions, {"CAF\x90\r", "x"});  // upper-case E acute
  EXPECT_EQ(t.device.seen.back().message, NoneFound);
}

TEST(SearchDescriptions, StartsAtRoomOneWhateverTheCurrentRoom) {
  TestEditor t;
  t.numberedRooms(10);
  t.ed.state.currentRoom = 10;
  // The seven keys of the text take waits 0 to 6, so the first match shows at wait 7. A search
  // starting from the current room would show room 10 there instead of room 1.
  t.run(SearchDescriptions, {"Room 1\r", "y", "y", "x"});
  // "Room 1" and "Room 10", in room order, and empty rooms never match.
  EXPECT_EQ(t.device.seen[7].prompt, "[Room 1] Room 1");
  EXPECT_EQ(t.device.seen[8].prompt, "[Room 10] Room 10");
  EXPECT_EQ(t.device.seen[9].message, NoMore);
}

}  // namespace
}  // namespace tarvo
