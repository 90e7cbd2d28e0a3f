#include <gtest/gtest.h>
#include <sys/stat.h>

#include "commands/open_map.h"
#include "editor/exit_screen.h"
#include "load_test_support.h"
#include "screen/prompt_rows.h"

namespace tarvo {
namespace {

using testing::InFixtureFolder;
using testing::rightTrimmed;
using testing::RowRecorder;
using testing::typed;
using testing::operator+;

class LoadMap : public InFixtureFolder {
 protected:
  // An editor holding an old map whose every room is filled, as after editing.
  void start(std::vector<Key> keys) {
    dev = std::make_unique<RowRecorder>(std::move(keys));
    ed.console.device = dev.get();
    ed.state.mapName = "OLD.MAP";
    ed.state.mapTitle = "Old";
    ed.state.roomCount = 300;
    ed.state.currentRoom = 7;
    for (int r = 1; r <= MaxRooms; ++r) {
      ed.rooms.description[r] = "old";
      ed.rooms.exits[r] = "N";
      ed.rooms.links[r][1] = 1;
    }
  }
  std::string row(int r) { return rightTrimmed(rowText(ed.console, r, 2, 79)); }
  bool endsProgram(const std::string& name) {
    try {
      loadMap(ed, name, true);
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.status, 0);
      return true;
    }
    return false;
  }
  Editor ed;
  std::unique_ptr<RowRecorder> dev;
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
    ed = Editor{};
    start(c.keys);
    EXPECT_TRUE(endsProgram("NEW.MAP"));
    EXPECT_EQ(dev->keysLeft(), 0u);
    EXPECT_EQ(rightTrimmed(dev->waits.at(0).first), CreateQuestion);
    // The exit screen is showing and the old map was not touched.
    EXPECT_NE(rowText(ed.console, 1).find("Thank you for using Tarvo"), std::string::npos);
    EXPECT_EQ(ed.state.roomCount, 300);
    EXPECT_FALSE(ed.state.newMapFlag);
  }
}

TEST_F(LoadMap, CreateNewDialogMakesAnEmptyMap) {
  struct Case {
    std::string size;
    int count;
  } cases[] = {{"", 30}, {"0", 30}, {"1", 1}, {"12.9", 12}, {"300", 300}, {"  &H10", 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE("size '" + c.size + "'");
    ed = Editor{};
    start(std::vector<Key>{'y'} + typed("Inn") + typed(c.size));
    ASSERT_FALSE(endsProgram("NEW.MAP"));
    EXPECT_EQ(ed.state.roomCount, c.count);
    EXPECT_EQ(ed.state.mapTitle, "Inn");
    EXPECT_EQ(ed.state.mapName, "OLD.MAP");  // left as the command line made it
    EXPECT_TRUE(ed.state.newMapFlag);
    EXPECT_TRUE(ed.state.changedFlag);
    EXPECT_EQ(ed.state.currentRoom, 1);
    for (int r = 1; r <= MaxRooms; ++r) ASSERT_TRUE(roomFree(ed.rooms, r)) << r;
    ASSERT_EQ(dev->waits.size(), 1 + 4 + c.size.size() + 1);
    // The title is asked on row 23 and echoed there.
    EXPECT_EQ(rightTrimmed(dev->waits[1].first), TitlePrompt);
    EXPECT_EQ(rightTrimmed(dev->waits[4].first), TitlePrompt + "Inn");
    EXPECT_EQ(rightTrimmed(dev->waits[5].first), SizePrompt);
    EXPECT_EQ(row(23), "");
    EXPECT_EQ(row(24), "");
    EXPECT_EQ(row(18).substr(0, 4), "[A] ");  // the command menu
    EXPECT_EQ(ed.console.fg, PromptColour);
  }
}

TEST_F(LoadMap, TitleRefusesTheDoubleQuote) {
  start(std::vector<Key>{'y', 'A', '"', 'B', keys::Enter} + typed("2"));
  ASSERT_FALSE(endsProgram("NEW.MAP"));
  EXPECT_EQ(ed.state.mapTitle, "AB");
  EXPECT_GE(dev->beeps, 1);
}

TEST_F(LoadMap, StartupReadsAnExistingFile) {
  start({});
  ed.state.changedFlag = false;
  loadMap(ed, "TINY.MAP", true);
  EXPECT_EQ(ed.state.mapName, "TINY.MAP");
  EXPECT_EQ(ed.state.roomCount, 2);
  EXPECT_EQ(ed.rooms.description[3], "");
  EXPECT_FALSE(ed.state.newMapFlag);
  EXPECT_FALSE(ed.state.changedFlag);
  EXPECT_EQ(ed.state.currentRoom, 1);
}

TEST_F(LoadMap, StartupWithAFolderOffersANewMap) {
  ASSERT_EQ(mkdir("FOLDER.MAP", 0777), 0);
  start({'n'});
  EXPECT_TRUE(endsProgram("FOLDER.MAP"));
  EXPECT_EQ(rightTrimmed(dev->waits.at(0).first),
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
    ed = Editor{};
    start(typed(c.typed));
    OpenLoadMap(ed);
    EXPECT_EQ(rightTrimmed(dev->waits.at(0).first), "Enter Name of Map to load:");
    EXPECT_EQ(rightTrimmed(dev->waits.back().first), "Enter Name of Map to load: " + c.typed);
    EXPECT_EQ(ed.state.mapName, c.mapName);
    EXPECT_NE(ed.state.roomCount, 300);
    EXPECT_EQ(ed.state.currentRoom, 1);
    EXPECT_NE(rowText(ed.console, 1).find(c.mapName + " ["), std::string::npos);
    EXPECT_EQ(row(23), "");
  }
}

TEST_F(LoadMap, OpenCommandEchoesInNormalColour) {
  start({'T'});
  EXPECT_THROW(loadMap(ed, "", false), ScriptEnded);  // stopped while the name is typed
  EXPECT_EQ(cellAt(ed.console, 23, 29).ch, 'T');
  EXPECT_EQ(cellAt(ed.console, 23, 29).fg, NormalColour);
  EXPECT_EQ(cellAt(ed.console, 23, 2).fg, PromptColour);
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
    ed = Editor{};
    start(typed(c.typed) + (c.message.empty() ? std::vector<Key>{} : std::vector<Key>{'x'}));
    ed.state.changedFlag = false;
    loadMap(ed, "", false);
    EXPECT_EQ(dev->keysLeft(), 0u);
    if (!c.message.empty()) {
      EXPECT_EQ(rightTrimmed(dev->waits.back().first), c.message);
    }
    EXPECT_EQ(ed.state.mapName, "OLD.MAP");
    EXPECT_EQ(ed.state.mapTitle, "Old");
    EXPECT_EQ(ed.state.roomCount, 300);
    EXPECT_EQ(ed.state.currentRoom, 7);
    EXPECT_EQ(ed.rooms.description[300], "old");
    EXPECT_EQ(ed.rooms.exits[5], "N");
    EXPECT_FALSE(ed.state.newMapFlag);
    if (c.message.empty()) {
      EXPECT_EQ(row(23), "");
    } else {
      EXPECT_EQ(row(18).substr(0, 4), "[A] ");
    }
  }
}

TEST_F(LoadMap, ReadingKeepsTheFlags) {
  for (bool flag : {false, true}) {
    ed = Editor{};
    start({});
    ed.state.newMapFlag = flag;
    ed.state.changedFlag = false;
    loadMap(ed, "TINY.MAP", false);
    EXPECT_EQ(ed.state.newMapFlag, flag);
    EXPECT_FALSE(ed.state.changedFlag);
  }
}

}  // namespace
}  // namespace tarvo
