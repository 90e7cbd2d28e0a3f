#include "editor/main_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "core/main_loop.h"
#include "core/startup.h"
#include "editor/exit_screen.h"
#include "screen/prompt_rows.h"
#include "test_editor.h"

namespace tarvo {
namespace {

using testing::Pace;
using testing::TestEditor;

TestEditor mapOf(int count) {
  TestEditor t;
  t.ed.state.roomCount = static_cast<std::int16_t>(count);
  for (int r = 1; r <= count; ++r) t.room(r, "Room number " + std::to_string(r));
  clearScreen(t.con());
  setColour(t.con(), NormalColour);
  drawMainFrame(t.ed);
  return t;
}

TEST(RoomView, OneWayAndTwoWayLinks) {
  TestEditor t = mapOf(5);
  t.room(1, "Room number 1", {{'N', 2}, {'W', 4}, {'E', 3}});  // east one way
  t.room(2, "Room number 2", {{'S', 1}});
  t.room(4, "Room number 4", {{'S', 3}});  // 4 links elsewhere, not back
  showRoomView(t.ed, 1);
  EXPECT_EQ(charAt(t.con(), 5, 18), '^');
  EXPECT_EQ(charAt(t.con(), 6, 18), 'v');
  EXPECT_EQ(charAt(t.con(), 9, 23), '>');
  EXPECT_EQ(charAt(t.con(), 9, 21), ' ');
  EXPECT_EQ(charAt(t.con(), 9, 11), '<');
  EXPECT_EQ(charAt(t.con(), 9, 13), ' ');
  EXPECT_EQ(t.row(3, 15, 18), "# 2 ");
  EXPECT_EQ(cellAt(t.con(), 3, 15).fg, 2);
  EXPECT_EQ(cellAt(t.con(), 5, 17).fg, 2);
  // The paths join both boxes; the current room's double box is drawn last.
  EXPECT_EQ(charAt(t.con(), 4, 17), 194);  // ┬ under the North box
  EXPECT_EQ(charAt(t.con(), 7, 17), 207);  // ╧ on the double box
  EXPECT_EQ(charAt(t.con(), 8, 20), 199);  // ╟ East path leaves the double box
  EXPECT_EQ(charAt(t.con(), 8, 24), 180);  // ┤ into the East box
  EXPECT_EQ(charAt(t.con(), 8, 14), 182);  // ╢ West path into the double box
  EXPECT_EQ(t.row(8, 15, 18), "# 1 ");
  EXPECT_EQ(cellAt(t.con(), 8, 15).fg, 15);
  EXPECT_EQ(t.row(2, 34, 79), "Current Room [Room 1]" + std::string(25, ' '));
  EXPECT_EQ(t.row(3, 34, 47), " Room number 1");
  EXPECT_EQ(t.row(4, 34, 49), "North [Room 2]  ");
  EXPECT_EQ(t.row(5, 34, 47), " Room number 2");
  EXPECT_EQ(t.row(6, 34, 49), "South           ");
  EXPECT_EQ(t.row(8, 34, 49), "West  [Room 4]  ");
  EXPECT_EQ(cellAt(t.con(), 8, 34).fg, 12);
  EXPECT_EQ(t.con().fg, 11);
}

TEST(RoomView, SixExitsThenNone) {
  TestEditor t = mapOf(8);
  t.room(1, "Room number 1", {{'N', 2}, {'S', 3}, {'W', 4}, {'E', 5}, {'U', 6}, {'D', 7}});
  showRoomView(t.ed, 1);
  EXPECT_EQ(charAt(t.con(), 7, 21), '/');
  EXPECT_EQ(charAt(t.con(), 12, 11), '/');
  EXPECT_EQ(t.row(13, 5, 8), "# 7 ");
  showRoomView(t.ed, 8);
  for (int r = 2; r <= 15; ++r) {
    for (int c = 2; c <= 31; ++c) {
      bool inCurrentBox = r >= 7 && r <= 9 && c >= 14 && c <= 20;
      bool letter = (r == 2 && (c == 13 || c == 31)) || (r == 7 && (c == 3 || c == 31)) ||
                    (r == 12 && (c == 3 || c == 21));
      if (!inCurrentBox && !letter) {
        ASSERT_EQ(charAt(t.con(), r, c), ' ') << r << "," << c;
      }
    }
  }
  EXPECT_EQ(t.row(7, 14, 20), "\xc9\xcd\xcd\xcd\xcd\xcd\xbb");  // plain edges all round
  EXPECT_EQ(t.row(8, 14, 14), "\xba");
  EXPECT_EQ(t.row(4, 34, 49), "North           ");
  EXPECT_EQ(t.row(5, 34, 79), std::string(46, ' '));
}

TEST(RoomView, SelfLinksAndRoom300) {
  TestEditor t = mapOf(300);
  t.room(300, "Room number 300", {{'N', 300}, {'S', 300}});
  showRoomView(t.ed, 300);
  EXPECT_EQ(t.row(3, 15, 19), "# 300");
  EXPECT_EQ(t.row(8, 15, 19), "# 300");
  EXPECT_EQ(charAt(t.con(), 6, 18), 'v');  // links back to itself
  EXPECT_EQ(t.row(4, 34, 51), "North [Room 300]  ");
}

TEST(RoomView, RoomZeroRewritesOnlyPathsAndPanelRows) {
  TestEditor t = mapOf(3);
  t.room(1, "Room number 1", {{'N', 2}});
  showRoomView(t.ed, 1);
  showRoomView(t.ed, 0);
  EXPECT_EQ(charAt(t.con(), 5, 17), ' ');                // the path is blanked
  EXPECT_EQ(t.row(3, 15, 18), "# 2 ");                   // the box stays
  EXPECT_EQ(t.row(2, 34, 54), "Current Room [Room 1]");  // the heading stays
  EXPECT_EQ(t.row(4, 34, 49), "North           ");
}

TEST(RoomView, DamagedLinksAreNotDrawnAndLongTextIsClipped) {
  TestEditor t = mapOf(2);
  t.room(1, std::string(100, 'd'), {{'N', 301}, {'S', -5}});
  showRoomView(t.ed, 1);
  EXPECT_EQ(charAt(t.con(), 5, 18), ' ');
  EXPECT_EQ(t.row(4, 34, 49), "North           ");
  EXPECT_EQ(t.row(3, 35, 79), std::string(45, 'd'));
  EXPECT_EQ(charAt(t.con(), 3, 80), 186);  // the frame stays whole
}

// Moving along rooms whose views have the same shape rewrites their numbers and texts and
// nothing else: the boxes, arrows and paths are not touched, so the frame has less to look at.
TEST(RoomView, NextRoomOfTheSameShapeRewritesOnlyItsTexts) {
  TestEditor t = mapOf(4);
  for (int r = 1; r <= 4; ++r) {
    t.room(r, "Room number " + std::to_string(r) + std::string(static_cast<std::size_t>(r), '!'),
           {{'N', r % 4 + 1}, {'S', (r + 2) % 4 + 1}});
  }
  showRoomView(t.ed, 1);
  t.con().damage.clear();
  showRoomView(t.ed, 2);
  const Damage& damage = t.con().damage;
  auto marked = [&](int row, int column) {
    return damage.marked(row) && damage.first[row - 1] <= column && column <= damage.last[row - 1];
  };
  for (int r : {4, 5, 6, 7, 9, 10, 11, 12}) EXPECT_FALSE(marked(r, 17)) << "path, row " << r;
  EXPECT_FALSE(marked(7, 14)) << "the current room's box";
  EXPECT_FALSE(marked(14, 20)) << "the South box";
  EXPECT_TRUE(marked(8, 17)) << "the current room's number";
  EXPECT_EQ(t.row(8, 15, 19), "# 2  ");
  EXPECT_EQ(t.row(3, 15, 19), "# 3  ");
  EXPECT_EQ(t.row(3, 34, 50), " Room number 2!! ");
  EXPECT_EQ(t.row(5, 34, 51), " Room number 3!!! ");
}

// Whatever the screen went through, the room view shows what drawing it afresh shows: the
// same cells, colours, cursor and pen, and it looks again at its shape and at the screen.
TEST(RoomView, RewritingTheTextsShowsWhatAFreshDrawingShows) {
  std::mt19937 random(2712);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  TestEditor t = mapOf(300);
  auto fresh = std::make_unique<Editor>();
  // Numbers of one, two and three digits; the first four make a chain, where the views keep
  // their shape (only their texts change), the rest link anywhere, and 301 is no room.
  const int rooms[] = {5, 50, 120, 7, 1, 10, 99, 100, 250, 300};
  const int chain[] = {5, 50, 120, 7};
  auto shuffle = [&](int r) {
    std::vector<testing::Link> links;
    for (char letter : std::string("NSWEUD")) {
      if (pick(3) == 0) continue;
      links.push_back({letter, pick(10) == 0 ? 301 : rooms[pick(10)]});
    }
    t.room(r, std::string(static_cast<std::size_t>(pick(60)), static_cast<char>('a' + r % 26)),
           links);
  };
  for (int i = 0; i < 4; ++i) {
    t.room(chain[i], "Chain room " + std::to_string(chain[i]),
           {{'N', chain[(i + 1) % 4]}, {'S', chain[(i + 3) % 4]}});
  }
  for (int i = 4; i < 10; ++i) shuffle(rooms[i]);
  ScreenImage earlier = saveScreen(t.con());
  Console view;  // a view that takes the whole terminal, its text over the area
  resizeScreen(view, 40, 100);
  setCursor(view, 5, 20);
  writeText(view, "map view");
  for (int step = 0; step < 3000; ++step) {
    if (screenRows(t.con()) != ScreenRows) restoreScreen(t.con(), earlier);
    switch (pick(16)) {
      case 0: shuffle(rooms[4 + pick(6)]); break;
      case 1:
        setCursor(t.con(), 2 + pick(14), 2 + pick(78));
        setColour(t.con(), pick(16));
        writeText(t.con(), "dialogue");
        break;
      case 2:
        clearScreen(t.con());
        if (pick(2) == 0) drawMainFrame(t.ed);
        break;
      case 3: setColours(t.con(), pick(16), pick(8)); break;
      case 4: earlier = saveScreen(t.con()); break;
      case 5: restoreScreen(t.con(), earlier); break;
      case 6:  // a long line input scrolls the text window
        setCursor(t.con(), textWindowLastRow(t.con()), 1 + pick(80));
        writeLine(t.con(), "typed");
        break;
      case 7: restoreScreen(t.con(), saveScreen(view)); break;
      case 8: {  // a chain room's text edited: the same shape, another description
        const int r = chain[pick(4)];
        t.ed.rooms.description[r] = std::string(static_cast<std::size_t>(pick(60)), 'e');
        break;
      }
      default: break;
    }
    const int room = pick(10) == 0 ? 0 : (step % 3 == 0 ? rooms[pick(10)] : chain[step % 4]);
    restoreScreen(fresh->console, saveScreen(t.con()));
    fresh->rooms = t.ed.rooms;
    fresh->roomView.valid = false;
    showRoomView(t.ed, room);
    showRoomView(*fresh, room);
    ASSERT_TRUE(saveScreen(t.con()) == saveScreen(fresh->console)) << "step " << step;
  }
}

TEST(TitleBar, CentredBetweenPlainLines) {
  TestEditor t = mapOf(1);
  t.ed.state.mapName = "TOWNMAP";
  t.ed.state.mapTitle = "Title";
  drawTitleBar(t.ed);
  EXPECT_EQ(t.row(1, 32, 48), " TOWNMAP [Title] ");
  EXPECT_EQ(cellAt(t.con(), 1, 33).fg, 14);
  EXPECT_EQ(charAt(t.con(), 1, 31), 205);
  EXPECT_EQ(charAt(t.con(), 1, 49), 205);
  t.ed.state.mapTitle = "";
  drawTitleBar(t.ed);
  EXPECT_EQ(t.row(1, 34, 45), " TOWNMAP [] ");
  EXPECT_EQ(charAt(t.con(), 1, 32), 205);
  t.ed.state.mapTitle = std::string(200, 't');
  drawTitleBar(t.ed);
  EXPECT_EQ(charAt(t.con(), 1, 1), 201);
  EXPECT_EQ(charAt(t.con(), 1, 80), 187);
  EXPECT_EQ(t.row(1, 2, 11), " TOWNMAP [");
  EXPECT_EQ(t.row(1, 76, 79), "t] \xcd");
}

TEST(CommandMenu, RowsAndHint) {
  TestEditor t = mapOf(1);
  drawCommandMenu(t.ed);
  EXPECT_EQ(t.row(17, 2, 71),
            "[G] Goto Room Number   [L] Search Descriptions      [T] Change Title  ");
  EXPECT_EQ(t.row(20, 2, 72),
            "[S] Save Map           [E] Edit Description         [Q/Esc] Quit to DOS");
  EXPECT_EQ(t.row(21, 2, 49), "Use Cursor Keys, PgUp and End to move to a room.");
  EXPECT_EQ(cellAt(t.con(), 18, 2).fg, 14);
  EXPECT_EQ(charAt(t.con(), 19, 80), 186);
}

TEST(CommandLine, IsExaminedAsOneArgument) {
  struct Case {
    const char* tail;
    const char* name;
  } cases[] = {{"", ""},
               {"   ", ""},
               {"?", "?"},
               {" /? ", "/?"},
               {"??", "??.MAP"},
               {"/h", "/H.MAP"},
               {"bigmap", "BIGMAP.MAP"},
               {"  my map ", "MY MAP.MAP"},
               {"town.txt", "TOWN.TXT"},
               // Only the file's own name counts, not the dots of its folders.
               {"../castle", "../CASTLE.MAP"},
               {"../maps.old/town", "../MAPS.OLD/TOWN.MAP"},
               {"./maps/town.txt", "./MAPS/TOWN.TXT"},
               {"..\\maps\\town", "..\\MAPS\\TOWN"},
               {"castle\rjunk", "CASTLE.MAP"}};
  for (const Case& c : cases) EXPECT_EQ(examineCommandLine(c.tail), c.name) << c.tail;
}

TEST(StartUp, HelpScreenThenExitScreen) {
  for (const char* tail : {"", "  ", "?", "/?"}) {
    TestEditor t({'x'}, Pace::AllAtOnce);
    bool ended = false;
    try {
      runTarvo(t.ed, tail);
    } catch (const ProgramEnd& end) {
      ended = true;
      EXPECT_EQ(end.status, 0);
    }
    ASSERT_TRUE(ended);
    std::string thanks = "Thank you for using Tarvo version 1.10, 02/03/93.";
    EXPECT_EQ(t.row(1), std::string(15, ' ') + thanks + std::string(16, ' '));
    for (int r = 2; r <= 25; ++r) ASSERT_EQ(t.row(r), std::string(80, ' ')) << r;
    EXPECT_EQ(cursorRow(t.con()), 7);
    EXPECT_EQ(cursorColumn(t.con()), 1);
  }
}

TEST(StartUp, HelpScreenContents) {
  TestEditor t;  // no key: the run stops at the help screen's wait
  EXPECT_THROW(runTarvo(t.ed, "?"), ScriptEnded);
  std::string banner = " Tarvo, Version 1.10, 02/03/93. ";
  EXPECT_EQ(t.row(25, 24, 55), banner);
  EXPECT_EQ(t.row(25, 23, 23), "\xcd");
  EXPECT_EQ(t.row(17, 23, 56), " " + banner + " ");
  EXPECT_EQ(cellAt(t.con(), 25, 30).fg, 11);
  EXPECT_EQ(t.row(19, 2, 68),
            "This program edits and creates Motel Map files for use with Kestrel");
  EXPECT_EQ(t.row(20, 2, 52), "Motel.  The command line parameters are as follows:");
  EXPECT_EQ(cellAt(t.con(), 19, 2).fg, 11);
  EXPECT_EQ(t.row(23, 2, 34), " Tarvo ?      -- This help screen");
  EXPECT_EQ(t.row(24, 2, 77),
            " Tarvo BigMap -- Loads BigMap.MAP (.MAP automatically added)  Press any key.");
  EXPECT_EQ(cellAt(t.con(), 23, 3).fg, 14);
  EXPECT_EQ(charAt(t.con(), 16, 1), 204);
}

}  // namespace
}  // namespace tarvo
