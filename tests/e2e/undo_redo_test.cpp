// Undo and redo of every kind of change, proven on the files the editor then saves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "map_text.h"

namespace tarvo::e2e {
namespace {

const char* const RoomQuestion =
    "Enter new Description for the current Room, or just Enter to keep the same:";
const char* const MapQuestion =
    "Enter new Description for the current Map, or just Enter to keep the same:";

// A key (a name for keyBytes, or text typed as it stands) and what row 23 or 24 then shows.
struct Exchange {
  std::string keys;
  int row;
  std::string shows;  // "" for the end of the pass: both dialogue rows blank
};

struct Change {
  std::string name;  // what undo calls it
  std::vector<Exchange> dialogue;
};

// Room 1 and 2 are linked both ways, rooms 3 to 5 stand apart.
std::string startMap() {
  std::map<int, MapRoom> rooms = numberedRooms(5);
  rooms[1] = {"Gatehouse", "N", {2, 0, 0, 0, 0, 0}};
  rooms[2] = {"Courtyard", "S", {0, 1, 0, 0, 0, 0}};
  return mapText("Castle", 5, rooms);
}

const std::vector<Change>& everyKindOfChange() {
  static const std::vector<Change> changes = {
      {"Add Room 12",
       {{"a", 23, "Add A Room:  [S]eparate Room, [C]onnecting room or [Q]uit:"},
        {"s", 23, "[E]nter a Room Number, or [A]utomatically find one, or [Q]uit:"},
        {"e", 23, "Enter the room number, or 0 to abort:"},
        {"12\r", 24, "Number of Rooms adjusted to 12 . Press any key."},
        {"x", 23, "Enter Room Description:"},
        {"Attic\r", 23, "Room 12 added. Press any key."},
        {"x", 0, ""}}},
      {"Add Connection 1 East",
       {{"c", 23, "[E]nter a Room Number, [S]earch Room Descriptions, or [Q]uit:"},
        {"e", 23, "Enter the room number, or 0 to abort:"},
        {"3\r", 23, "Press Direction to add Connection, or Q to Quit:"},
        {"Right", 23, "Do you want to add a W connection to the new room? (Y/n)"},
        {"y", 24, "Opposite connection added. Press any Key."},
        {"x", 0, ""}}},
      {"Remove Connection 1 North",
       {{"r", 23, "Press Direction to Remove Connection, or Q to Quit:"},
        {"Up", 23, "Do you want to remove a S connection to the new room? (Y/n)"},
        {"y", 24, "Opposite connection deleted. Press any Key."},
        {"x", 0, ""}}},
      {"Delete Room 2",
       {{"d", 23, "Delete [C]urrent Room, [E]nter Room Number, or [Q]uit:"},
        {"e", 23, "Enter the room number, or 0 to abort:"},
        {"2\r", 24, "Are you SURE you want to delete room 2 (y/N)?"},
        {"y", 0, ""}}},
      {"Edit Description 1", {{"e", 23, RoomQuestion}, {"Main gate\r", 0, ""}}},
      {"Change Title", {{"t", 23, MapQuestion}, {"Keep\r", 0, ""}}},
      {"Make New Map",
       {{"n", 23, "This will ERASE the map in memory. Proceed? (y/N)"},
        {"y", 23, "Enter Number of Rooms (default=30, will grow as needed):"},
        {"\r", 23, "Title of the motel (not the filename):"},
        {"Seaside\r", 23, RoomQuestion},
        {"Front desk\r", 0, ""}}},
  };
  return changes;
}

class UndoSession : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("CASTLE.MAP", startMap());
    openMap(s, dir, "castle");
  }
  void send(const std::string& keys) {
    if (keys.size() > 1 && keys.back() == '\r') {
      type(s, keys.substr(0, keys.size() - 1));
      s.sendKey("Enter");
    } else {
      s.sendKey(keys);
    }
  }
  void run(const std::vector<Exchange>& dialogue) {
    for (const Exchange& e : dialogue) {
      send(e.keys);
      if (e.row == 0) {
        ASSERT_TRUE(waitForIdle(s)) << "after " << e.keys << "\n" << s.dump();
      } else {
        ASSERT_TRUE(s.waitForText(e.row, e.shows)) << "after " << e.keys << "\n" << s.dump();
      }
    }
  }
  // U or Ctrl+Y, the message it leaves, and a key.
  void step(const std::string& key, const std::string& message) {
    run({{key, 24, message}, {"x", 0, ""}});
  }
  // A new map has no file of its own: saving it over CASTLE.MAP asks first.
  std::string saved(bool newMap = false) {
    if (!newMap) {
      saveMap(s);
    } else {
      run({{"s", 23, "Enter name of Map, Q to abort, or Enter for CASTLE.MAP"},
           {"Enter", 23, "CASTLE.MAP exists. Overwrite? (y/N)"},
           {"y", 24, "Save Finished. Press any Key to Continue."},
           {"x", 0, ""}});
    }
    return dir.read("CASTLE.MAP");
  }

  TempDir dir;
  PtySession s;
};

TEST_F(UndoSession, EachKindOfChangeUndoneSavesTheMapAsLoadedAndRedoneSavesItAgain) {
  const std::string loaded = startMap();
  for (const Change& change : everyKindOfChange()) {
    SCOPED_TRACE(change.name);
    run(change.dialogue);
    const bool newMap = change.name == "Make New Map";
    const std::string changed = saved(newMap);
    ASSERT_NE(changed, loaded);
    step("u", "Undone: " + change.name + ". Press any key.");
    EXPECT_EQ(saved(), loaded);  // the old map's file is its own again
    step("Ctrl+Y", "Redone: " + change.name + ". Press any key.");
    EXPECT_EQ(saved(newMap), changed);
    step("u", "Undone: " + change.name + ". Press any key.");
    EXPECT_EQ(saved(), loaded);
    // The current room came back too.
    EXPECT_TRUE(s.waitForText(2, "Current Room [Room 1]")) << s.dump();
  }
}

TEST_F(UndoSession, EverythingUndoneSavesTheFileAsLoaded) {
  for (const Change& change : everyKindOfChange()) {
    if (change.name == "Make New Map") continue;  // undone on its own above
    run(change.dialogue);
    gotoRoom(s, 1);  // a separate room becomes the current room
  }
  const std::string changed = saved();
  std::vector<std::string> names;
  for (const Change& change : everyKindOfChange()) {
    if (change.name != "Make New Map") names.push_back(change.name);
  }
  for (auto it = names.rbegin(); it != names.rend(); ++it)
    step("U", "Undone: " + *it + ". Press any key.");
  step("u", "Nothing to undo. Press any key.");
  EXPECT_EQ(saved(), startMap());
  for (const std::string& name : names) step("Ctrl+Y", "Redone: " + name + ". Press any key.");
  step("Ctrl+Y", "Nothing to redo. Press any key.");
  EXPECT_EQ(saved(), changed);
}

// The changed flag is clear exactly when the map is the one in the file: quitting asks about
// changes only then.
TEST_F(UndoSession, UndoneBackToTheFileTheMapHasNoChangesToSave) {
  run(everyKindOfChange()[4].dialogue);  // Edit Description
  step("u", "Undone: Edit Description 1. Press any key.");
  run({{"q", 23, "Are you sure you want to quit (y/N)?"}, {"n", 0, ""}});
  step("Ctrl+Y", "Redone: Edit Description 1. Press any key.");
  run({{"q", 23, "Changes have been made. Save changes? (Y/n)?"},
       {"n", 24, "Quit to DOS (Y/n)?"},
       {"n", 0, ""}});
  saveMap(s);
  step("u", "Undone: Edit Description 1. Press any key.");
  run({{"q", 23, "Changes have been made. Save changes? (Y/n)?"},
       {"n", 24, "Quit to DOS (Y/n)?"},
       {"n", 0, ""}});
  step("Ctrl+Y", "Redone: Edit Description 1. Press any key.");
  run({{"q", 23, "Are you sure you want to quit (y/N)?"}, {"y", 0, ""}});
  EXPECT_EQ(s.waitExit(), 0);
}

TEST_F(UndoSession, LoadingAnotherMapStartsANewHistory) {
  dir.write("OTHER.MAP", startMap());
  run(everyKindOfChange()[5].dialogue);  // Change Title
  saveMap(s);
  run({{"o", 23, "Enter Name of Map to load:"}, {"other\r", 0, ""}});
  ASSERT_TRUE(s.waitForText(1, "other.MAP [Castle]")) << s.dump();
  step("u", "Nothing to undo. Press any key.");
}

}  // namespace
}  // namespace tarvo::e2e
