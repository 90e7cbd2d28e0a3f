#include <gtest/gtest.h>
#include <sys/stat.h>

#include "commands/open_map.h"
#include "editor/exit_screen.h"
#include "screen/prompt_rows.h"
#include "temp_folder.h"
#include "test_editor.h"

namespace tarvo {
namespace {

using testing::dialogueRow;
using testing::TestEditor;
using testing::typed;
using testing::operator+;

class LoadMap : public testing::TempFolder {
 protected:
  LoadMap() : TempFolder(WithFixtures) {}
  // A fresh editor holding an old map whose every room is filled, as after editing.
  void start(std::vector<Key> keys) {
    t = std::make_unique<TestEditor>(std::move(keys));
    t->ed.state.mapName = "OLD.MAP";
    t->ed.state.mapTitle = "Old";
    t->ed.state.roomCount = 300;
    t->ed.state.currentRoom = 7;
    for (int r = 1; r <= MaxRooms; ++r) t->room(r, "old", {{'N', 1}});
  }
  bool endsProgram(const std::string& name) {
    try {
      loadMap(t->ed, name, true);
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.status, 0);
      return true;
    }
    return false;
  }
  std::unique_ptr<TestEditor> t;
};

const std::string CreateQuestion = "Unable to open NEW.MAP for reading. Create a new motel? (y/N)";
const std::string TitlePrompt = "Title of the motel (not the filename), Enter to Abort):";
const std::string SizePrompt = "Enter Number of Rooms (default=30, will grow as needed):";

TEST_F(LoadMap, CreateNewDialogEndsUnlessYes) {
  struct Case {
    std::string label;
    std::vector<Key> keys;
  } cases[] = {
      {"n", {'n'}},
      {"Enter", {keys::Enter}},
      {"Esc", {keys::Esc}},
      {"arrow", {keys::Up}},
      {"empty title", std::vector<Key>{'y'} + typed("")},
      {"size 301", std::vector<Key>{'Y'} + typed("Inn") + typed("301")},
      {"size -1", std::vector<Key>{'y'} + typed("Inn") + typed("-1")},
      {"size -0.5 rounds down", std::vector<Key>{'y'} + typed("Inn") + typed("-0.5")},
      {"size 99999", std::vector<Key>{'y'} + typed("Inn") + typed("99999")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    start(c.keys);
    EXPECT_TRUE(endsProgram("NEW.MAP"));
    EXPECT_EQ(t->device.keys.size(), 0u);
    EXPECT_EQ(t->device.seen.at(0).prompt, CreateQuestion);
    // The exit screen is showing and the old map was not touched.
    EXPECT_NE(rowText(t->ed.console, 1).find("Thank you for using Tarvo"), std::string::npos);
    EXPECT_EQ(t->ed.state.roomCount, 300);
    EXPECT_FALSE(t->ed.state.newMapFlag);
  }
}

TEST_F(LoadMap, CreateNewDialogMakesAnEmptyMap) {
  struct Case {
    std::string size;
    int count;
  } cases[] = {{"", 30}, {"0", 30}, {"1", 1}, {"12.9", 12}, {"300", 300}, {"  &H10", 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE("size '" + c.size + "'");
    start(std::vector<Key>{'y'} + typed("Inn") + typed(c.size));
    ASSERT_FALSE(endsProgram("NEW.MAP"));
    EXPECT_EQ(t->ed.state.roomCount, c.count);
    EXPECT_EQ(t->ed.state.mapTitle, "Inn");
    EXPECT_EQ(t->ed.state.mapName, "OLD.MAP");  // left as the command line made it
    EXPECT_TRUE(t->ed.state.newMapFlag);
    EXPECT_TRUE(t->ed.state.changedFlag);
    EXPECT_EQ(t->ed.state.currentRoom, 1);
    for (int r = 1; r <= MaxRooms; ++r) ASSERT_TRUE(roomFree(t->ed.rooms, r)) << r;
    ASSERT_EQ(t->device.seen.size(), 1 + 4 + c.size.size() + 1);
    // The title is asked on row 23 and echoed there.
    EXPECT_EQ(t->device.seen[1].prompt, TitlePrompt);
    EXPECT_EQ(t->device.seen[4].prompt, TitlePrompt + "Inn");
    EXPECT_EQ(t->device.seen[5].prompt, SizePrompt);
    EXPECT_EQ(t->prompt(), "");
    EXPECT_EQ(t->message(), "");
    EXPECT_EQ(dialogueRow(t->ed.console, 18).substr(0, 4), "[A] ");  // the command menu
    EXPECT_EQ(t->ed.console.fg, PromptColour);
  }
}

TEST_F(LoadMap, TitleRefusesTheDoubleQuote) {
  start(std::vector<Key>{'y', 'A', '"', 'B', keys::Enter} + typed("2"));
  ASSERT_FALSE(endsProgram("NEW.MAP"));
  EXPECT_EQ(t->ed.state.mapTitle, "AB");
  EXPECT_GE(t->device.beeps, 1);
}

TEST_F(LoadMap, StartupReadsAnExistingFile) {
  start({});
  t->ed.state.changedFlag = false;
  loadMap(t->ed, "TINY.MAP", true);
  EXPECT_EQ(t->ed.state.mapName, "TINY.MAP");
  EXPECT_EQ(t->ed.state.roomCount, 2);
  EXPECT_EQ(t->ed.rooms.description[3], "");
  EXPECT_FALSE(t->ed.state.newMapFlag);
  EXPECT_FALSE(t->ed.state.changedFlag);
  EXPECT_EQ(t->ed.state.currentRoom, 1);
}

TEST_F(LoadMap, StartupWithAFolderOffersANewMap) {
  ASSERT_EQ(mkdir("FOLDER.MAP", 0777), 0);
  start({'n'});
  EXPECT_TRUE(endsProgram("FOLDER.MAP"));
  EXPECT_EQ(t->device.seen.at(0).prompt,
            "Unable to open FOLDER.MAP for reading. Create a new motel? (y/N)");
}

TEST_F(LoadMap, OpenCommandLoadsTheTypedName) {
  struct Case {
    std::string typed, mapName;
  } cases[] = {
      {"tiny", "tiny.MAP"},  // point-less names get .MAP; the file is found ignoring case
      {"TINY.MAP", "TINY.MAP"},
      {"MY MOTEL", "MY MOTEL.MAP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    start(typed(c.typed));
    OpenLoadMap(t->ed);
    EXPECT_EQ(t->device.seen.at(0).prompt, "Enter Name of Map to load:");
    EXPECT_EQ(t->device.seen.back().prompt, "Enter Name of Map to load: " + c.typed);
    EXPECT_EQ(t->ed.state.mapName, c.mapName);
    EXPECT_NE(t->ed.state.roomCount, 300);
    EXPECT_EQ(t->ed.state.currentRoom, 1);
    EXPECT_NE(rowText(t->ed.console, 1).find(c.mapName + " ["), std::string::npos);
    EXPECT_EQ(t->prompt(), "");
  }
}

TEST_F(LoadMap, OpenCommandEchoesInNormalColour) {
  start({'T'});
  EXPECT_THROW(loadMap(t->ed, "", false), ScriptEnded);  // stopped while the name is typed
  EXPECT_EQ(cellAt(t->ed.console, 23, 29).ch, 'T');
  EXPECT_EQ(cellAt(t->ed.console, 23, 29).fg, NormalColour);
  EXPECT_EQ(cellAt(t->ed.console, 23, 2).fg, PromptColour);
}

TEST_F(LoadMap, OpenCommandKeepsTheMapWhenNothingLoads) {
  ASSERT_EQ(mkdir("FOLDER.MAP", 0777), 0);
  struct Case {
    std::string typed, message;
  } cases[] = {
      {"", ""},
      {"NOPE", "Unable to load NOPE.MAP. Press any key to return to Menu."},
      {"  tiny", "Unable to load   tiny.MAP. Press any key to return to Menu."},
      {"TINY.", "Unable to load TINY.. Press any key to return to Menu."},
      {"TINY.TXT", "Unable to load TINY.TXT. Press any key to return to Menu."},
      {"FOLDER", "Unable to load FOLDER.MAP. Press any key to return to Menu."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("typed '" + c.typed + "'");
    start(typed(c.typed) + (c.message.empty() ? std::vector<Key>{} : std::vector<Key>{'x'}));
    t->ed.state.changedFlag = false;
    loadMap(t->ed, "", false);
    EXPECT_EQ(t->device.keys.size(), 0u);
    if (!c.message.empty()) {
      EXPECT_EQ(t->device.seen.back().prompt, c.message);
    }
    EXPECT_EQ(t->ed.state.mapName, "OLD.MAP");
    EXPECT_EQ(t->ed.state.mapTitle, "Old");
    EXPECT_EQ(t->ed.state.roomCount, 300);
    EXPECT_EQ(t->ed.state.currentRoom, 7);
    EXPECT_EQ(t->ed.rooms.description[300], "old");
    EXPECT_EQ(t->ed.rooms.exits[5], "N");
    EXPECT_FALSE(t->ed.state.newMapFlag);
    if (c.message.empty()) {
      EXPECT_EQ(t->prompt(), "");
    } else {
      EXPECT_EQ(dialogueRow(t->ed.console, 18).substr(0, 4), "[A] ");
    }
  }
}

TEST_F(LoadMap, ReadingKeepsTheFlags) {
  for (bool flag : {false, true}) {
    start({});
    t->ed.state.newMapFlag = flag;
    t->ed.state.changedFlag = false;
    loadMap(t->ed, "TINY.MAP", false);
    EXPECT_EQ(t->ed.state.newMapFlag, flag);
    EXPECT_FALSE(t->ed.state.changedFlag);
  }
}

}  // namespace
}  // namespace tarvo
