#include "commands/room_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/main_loop.h"
#include "editor/main_screen.h"
#include "screen/console.h"
#include "screen/prompt_rows.h"
#include "test_editor.h"

namespace tarvo {
namespace {

using namespace keys;
using testing::ScriptPart;
using testing::TestEditor;

std::string rowOf(const ScreenImage& s, int row, int first = 2, int last = 79) {
  std::string text;
  for (int c = first; c <= last; ++c) text += static_cast<char>(s.cells[row - 1][c - 1].ch);
  return testing::rightTrimmed(text);
}

// Rooms 1-5 of a map of 8 with something for the check to find in most of them, on the main
// screen, room 1 current.
struct ListedMap {
  TestEditor t;
  Editor& ed = t.ed;
  testing::RecordingDevice& device = t.device;

  ListedMap() {
    device.keepScreens = true;
    ed.state.roomCount = 8;
    ed.state.currentRoom = 1;
    ed.state.mapName = "INN.MAP";
    ed.state.mapTitle = "Inn";
    t.room(1, "Gatehouse", {{'N', 2}});
    t.room(2, "Courtyard", {{'S', 1}, {'E', 3}});  // East to 3 has no way back
    t.room(3, "Smithy", {});                       // no exits
    t.room(4, "", {{'N', 1}});                     // empty, but it leads somewhere
    t.room(5, "Loft", {{'U', 30000}});             // a link a damaged file brought in
    redrawMainScreen(ed);
  }
  // Runs the list on these keys; every one must be taken.
  void list(std::initializer_list<ScriptPart> parts) { t.run(RoomList, parts); }
  // The screen shown while the n-th key was waited for (from 0).
  const ScreenImage& seen(std::size_t n) const { return device.screens.at(n); }
};

TEST(RoomList, ListsTheRoomsWithTheirLinksAndMarks) {
  ListedMap m;
  m.list({Esc});
  const ScreenImage& s = m.seen(0);
  EXPECT_NE(rowOf(s, 1).find(" INN.MAP [Inn] "), std::string::npos);
  EXPECT_EQ(rowOf(s, 2),
            "Room Description (5 rooms, 4 with findings)         N    S    W    E    U    D");
  EXPECT_EQ(rowOf(s, 3), "   1 Gatehouse                                      2");
  EXPECT_EQ(rowOf(s, 4), "*  2 Courtyard                                           1         3");
  EXPECT_EQ(rowOf(s, 5), "*  3 Smithy");
  EXPECT_EQ(rowOf(s, 6), "*  4                                                1");
  EXPECT_EQ(rowOf(s, 7), "!  5 Loft" + std::string(60, ' ') + "####");  // the Up field
  EXPECT_EQ(rowOf(s, 8), "");
  // The selected row in black on grey, the others in their colours.
  EXPECT_EQ(s.cells[2][5].fg, 0);
  EXPECT_EQ(s.cells[2][5].bg, 7);
  EXPECT_EQ(s.cells[3][0 + 1].fg, 14);  // the mark of a warning
  EXPECT_EQ(s.cells[6][0 + 1].fg, 12);  // of an error
  EXPECT_EQ(s.cells[3][4].bg, 0);
  EXPECT_EQ(s.cells[3][54].fg, ColourTable[2]);  // the South link in the South colour
}

TEST(RoomList, ShowsTheSelectedRoomAndWhatTheCheckFound) {
  ListedMap m;
  m.list({Down, Down, Down, Esc});
  EXPECT_EQ(rowOf(m.seen(0), 15), "Gatehouse");
  EXPECT_EQ(rowOf(m.seen(0), 16), "");
  EXPECT_EQ(rowOf(m.seen(1), 15), "Courtyard");
  EXPECT_EQ(rowOf(m.seen(1), 16), "* East to room 3 is one-way: room 3 has no West link.");
  EXPECT_EQ(rowOf(m.seen(2), 16), "* Has a description but no exits.");
  EXPECT_EQ(rowOf(m.seen(3), 15), "* North to room 1 is one-way: room 1 has no South link.");
  EXPECT_EQ(m.seen(1).cells[14][1].fg, ColourTable[0]);
  EXPECT_EQ(m.seen(1).cells[15][1].fg, 14);
}

TEST(RoomList, ErrorsComeFirstInRed) {
  ListedMap m;
  m.list({End, Esc});
  const ScreenImage& s = m.seen(1);
  EXPECT_EQ(rowOf(s, 15), "Loft");
  EXPECT_EQ(rowOf(s, 16), "! Up leads to room 30000, outside 1-300.");
  EXPECT_EQ(rowOf(s, 17), "* No path from room 1 reaches this room.");
  EXPECT_EQ(s.cells[15][1].fg, 12);
}

TEST(RoomList, ALongDescriptionIsShownWhole) {
  ListedMap m;
  std::string text;
  for (int i = 0; text.size() < 240; ++i) text += "word" + std::to_string(i) + " ";
  text.pop_back();
  m.ed.rooms.description[1] = text;
  m.list({Esc});
  std::string shown;
  for (int row = 15; row <= 21; ++row) {
    std::string part = rowOf(m.seen(0), row);
    if (part.empty()) break;
    shown += (shown.empty() ? "" : " ") + part;
  }
  EXPECT_EQ(shown, text);
  // The list row cuts it and says so.
  EXPECT_EQ(rowOf(m.seen(0), 3, 7, 48), text.substr(0, 41) + static_cast<char>(175));
}

// A description too long for the area (only a file can hold one) leaves room for the
// findings, and says where it was cut.
TEST(RoomList, WhatDoesNotFitEndsInAMark) {
  ListedMap m;
  std::string text;
  for (int i = 0; text.size() < 1000; ++i) text += "word" + std::to_string(i) + " ";
  m.t.room(5, text, {{'U', 30000}});
  m.list({End, Esc});
  const ScreenImage& s = m.seen(1);
  const std::vector<std::string> rows = wrapText(text, 78);
  for (int row = 15; row <= 18; ++row) EXPECT_EQ(rowOf(s, row), rows[row - 15]);
  EXPECT_EQ(rowOf(s, 19), rows[4] + static_cast<char>(175));
  EXPECT_EQ(rowOf(s, 20), "! Up leads to room 30000, outside 1-300.");
  EXPECT_EQ(rowOf(s, 21), "* No path from room 1 reaches this room.");
}

// Each key moves the selection; the number is the room the detail area then shows.
TEST(RoomList, KeysMoveTheSelection) {
  ListedMap m;
  for (int r = 9; r <= 40; ++r) m.t.room(r, "Room " + std::to_string(r), {});
  m.ed.state.roomCount = 40;
  struct Step {
    ScriptPart key;
    const char* shows;
  } steps[] = {
      {Down, "Courtyard"},
      {Up, "Gatehouse"},
      {Up, "Gatehouse"},
      {PgDn, "Room 15"},
      {PgDn, "Room 26"},
      {PgUp, "Room 15"},
      {End, "Room 40"},
      {Down, "Room 40"},
      {Home, "Gatehouse"},
      {"3", "Smithy"},
      {"2", "Room 32"},
      // 327 is no room: the number starts again from the digit that made it too large.
      {"7", "Room 9"},
      {Backspace, "Room 9"},  // no number left, so no move
      {"4", ""},              // room 4 has no description, only its finding
      {"9", "Room 40"},       // nothing from 49 on: the last room
      {"0", "Room 40"},
  };
  std::vector<ScriptPart> keys;
  for (const Step& s : steps) keys.push_back(s.key);
  m.device.keys.clear();
  for (const ScriptPart& k : keys)
    m.device.keys.insert(m.device.keys.end(), k.keys.begin(), k.keys.end());
  m.device.keys.push_back(Esc);
  RoomList(m.ed);
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const std::string shown = rowOf(m.seen(i + 1), 15);
    if (*steps[i].shows) {
      EXPECT_EQ(shown, steps[i].shows) << "after key " << i;
    } else {
      EXPECT_EQ(shown.substr(0, 2), "* ") << "after key " << i;
    }
  }
  // After End the list has scrolled: its last row is the selected room 40.
  EXPECT_EQ(rowOf(m.seen(7), 13), "* 40 Room 40");
  EXPECT_EQ(m.seen(7).cells[12][10].bg, 7);
  EXPECT_EQ(rowOf(m.seen(7), 3), "* 30 Room 30");
  const std::string choose = "Choose a room: Up, Down, PgUp, PgDn, Home, End or its number:";
  EXPECT_EQ(rowOf(m.seen(11), 23), choose + " 32");
  EXPECT_EQ(rowOf(m.seen(12), 23), choose + " 7");
  EXPECT_EQ(rowOf(m.seen(13), 23), choose);
  EXPECT_EQ(rowOf(m.seen(1), 23), choose);
}

TEST(RoomList, EnterMakesTheSelectedRoomCurrent) {
  ListedMap m;
  m.list({Down, Down, Enter});
  EXPECT_EQ(m.ed.state.currentRoom, 3);
  EXPECT_EQ(rowText(m.ed.console, 2, 34, 55), "Current Room [Room 3] ");
  EXPECT_FALSE(m.ed.state.changedFlag);
}

TEST(RoomList, EscAndQPutTheMainScreenBackExactly) {
  for (Key leave : {Esc, Key('q'), Key('Q')}) {
    ListedMap m;
    setCursor(m.ed.console, 24, 77);
    setColour(m.ed.console, 14);
    const ScreenImage before = saveScreen(m.ed.console);
    m.list({Down, End, "1", leave});
    EXPECT_TRUE(saveScreen(m.ed.console) == before) << leave;
    EXPECT_EQ(m.ed.state.currentRoom, 1);
  }
}

TEST(RoomList, AMapWithoutRoomsListsNone) {
  ListedMap m;
  clearRooms(m.ed.rooms, 1, MaxRooms);
  m.list({Down, Enter, "3", Esc});
  EXPECT_EQ(rowOf(m.seen(0), 3), "     No rooms in use.");
  EXPECT_EQ(rowOf(m.seen(0), 2, 2, 45), "Room Description (0 rooms, 0 with findings)");
  EXPECT_EQ(m.ed.state.currentRoom, 1);
}

TEST(RoomList, OpensFromTheMainLoopWithM) {
  for (const char* key : {"m", "M"}) {
    TestEditor t;
    t.numberedRooms(3);
    t.ed.state.currentRoom = 2;
    redrawMainScreen(t.ed);
    clearPromptRows(t.ed.console);
    const ScreenImage before = saveScreen(t.ed.console);
    t.run(mainLoopPass, {key, "q"});
    EXPECT_TRUE(saveScreen(t.ed.console) == before) << key;
    t.run(mainLoopPass, {key, Up, Enter});
    EXPECT_EQ(t.ed.state.currentRoom, 1);
    EXPECT_EQ(t.prompt(), "");
  }
}

TEST(WrapText, CutsBetweenWords) {
  struct Case {
    const char* text;
    std::size_t width;
    std::vector<std::string> rows;
  } cases[] = {
      {"", 10, {}},
      {"short", 10, {"short"}},
      {"exactly10!", 10, {"exactly10!"}},
      {"one two three", 7, {"one two", "three"}},
      {"one two three", 8, {"one two", "three"}},
      {"abcdefghijkl", 5, {"abcde", "fghij", "kl"}},
      {"ab abcdefghij", 5, {"ab", "abcde", "fghij"}},
      {"two  blanks", 4, {"two ", "blan", "ks"}},  // one blank goes at each break
  };
  for (const Case& c : cases) EXPECT_EQ(wrapText(c.text, c.width), c.rows) << c.text;
}

}  // namespace
}  // namespace tarvo
