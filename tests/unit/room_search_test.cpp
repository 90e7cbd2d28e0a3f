#include <gtest/gtest.h>

#include "commands/connections.h"
#include "commands/goto_room.h"
#include "commands/search_descriptions.h"
#include "editor/main_screen.h"
#include "screen/prompt_rows.h"
#include "test_editor.h"

namespace tarvo {
namespace {

using testing::Pace;
using testing::TestEditor;

// A long description found by either search stays on the prompt row: nothing wraps or scrolls.
TEST(RoomSearch, LongMatchNeitherWrapsNorScrolls) {
  for (bool connecting : {false, true}) {
    TestEditor t({}, Pace::AllAtOnce);
    t.ed.state.roomCount = 2;
    t.ed.state.currentRoom = 1;
    t.room(1, "start");
    t.room(2, "door " + std::string(250, 'x'));
    clearScreen(t.con());
    drawMainFrame(t.ed);
    if (connecting) t.key('S');
    t.type("door");
    t.key(keys::Enter);
    EXPECT_THROW(connecting ? AddConnection(t.ed) : SearchDescriptions(t.ed), ScriptEnded);
    EXPECT_EQ(t.row(23, 1, 16), "\xba[Room 2] door x");
    EXPECT_EQ(t.row(23, 77, 80), "   \xba");
    EXPECT_EQ(charAt(t.con(), 1, 1), 201);  // the frame did not scroll
    EXPECT_EQ(charAt(t.con(), 22, 1), 199);
  }
}

TEST(RoomSearch, MatchesIgnoreCaseOfLettersOnly) {
  EXPECT_TRUE(descriptionMatches("Oak DOOR", "door"));
  EXPECT_TRUE(descriptionMatches("trapdoor", "DoOr"));
  EXPECT_FALSE(descriptionMatches("Doo r", "door"));
  EXPECT_FALSE(descriptionMatches("\x82t\x82", "\x90"));  // é is not folded to É
}

}  // namespace
}  // namespace tarvo
