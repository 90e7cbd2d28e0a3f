// Opening a map and walking it with the direction keys, as a user does.
#include <gtest/gtest.h>

#include "harness.h"

namespace tarvo::e2e {
namespace {

TEST(Walk, TinyInnMainScreenThenNorthThenQuit) {
  TempDir dir;
  dir.copyFixture("TINY.MAP");
  PtySession s;
  s.start({"TINY"}, dir.path());
  ASSERT_TRUE(s.waitForText(1, " TINY.MAP [Tiny Inn] ")) << s.dump();
  EXPECT_EQ(s.rowText(1, 29, 51), "═ TINY.MAP [Tiny Inn] ═");
  EXPECT_EQ(s.fg(1, 32), 14);
  // The current room's double box, the North neighbour, the path and both arrows.
  EXPECT_EQ(s.rowText(7, 14, 20), "╔══╧══╗");
  EXPECT_EQ(s.rowText(8, 14, 20), "║# 1  ║");
  EXPECT_EQ(s.fg(8, 15), 15);
  EXPECT_EQ(s.rowText(2, 14, 20), "┌─────┐");
  EXPECT_EQ(s.rowText(3, 14, 20), "│# 2  │");
  EXPECT_EQ(s.rowText(4, 14, 20), "└──┬──┘");
  EXPECT_EQ(s.rowText(5, 17, 18), "│^");
  EXPECT_EQ(s.rowText(6, 17, 18), "│v");
  for (auto [row, col] : {std::pair{3, 15}, {5, 17}, {5, 18}, {6, 18}}) {
    EXPECT_EQ(s.fg(row, col), 2) << row << "," << col;
  }
  EXPECT_EQ(s.rowText(2, 13, 13), "N");
  EXPECT_EQ(s.rowText(12, 3, 3), "D");
  EXPECT_EQ(s.fg(12, 3), 9);
  // The panel.
  EXPECT_EQ(s.rowText(2, 34, 54), "Current Room [Room 1]");
  EXPECT_EQ(s.rowText(3, 34, 51), " Front desk, lobby");
  EXPECT_EQ(s.rowText(4, 34, 47), "North [Room 2]");
  EXPECT_EQ(s.rowText(5, 34, 41), " Hallway");
  EXPECT_EQ(s.fg(4, 34), 2);
  EXPECT_EQ(s.rowText(6, 34, 40), "South  ");
  EXPECT_EQ(s.rowText(17, 2, 21), "[G] Goto Room Number");
  EXPECT_EQ(s.rowText(21, 2, 49), "Use Cursor Keys, PgUp and End to move to a room.");

  s.sendKey("Up");
  ASSERT_TRUE(s.waitForText(2, "Current Room [Room 2]")) << s.dump();
  EXPECT_EQ(s.rowText(3, 34, 41), " Hallway");
  EXPECT_EQ(s.rowText(6, 34, 47), "South [Room 1]");
  EXPECT_EQ(s.rowText(13, 14, 20), "│# 1  │");
  EXPECT_EQ(s.rowText(2, 14, 20), "       ");  // nothing north of the hallway
  EXPECT_EQ(s.rowText(8, 14, 20), "║# 2  ║");

  s.sendKey("Up");  // no exit north: nothing moves
  s.sendKey("q");
  ASSERT_TRUE(s.waitForText(23, "Are you sure you want to quit (y/N)? ")) << s.dump();
  EXPECT_EQ(s.rowText(2, 34, 54), "Current Room [Room 2]");
  s.sendKey("y");
  EXPECT_EQ(s.waitExit(), 0);
  EXPECT_EQ(s.rowText(1, 16, 64), "Thank you for using Tarvo version 1.10, 02/03/93.");
  EXPECT_EQ(s.cursor(), (std::pair<int, int>{7, 1}));
  EXPECT_TRUE(s.cooked());
  EXPECT_EQ(dir.read("TINY.MAP"), fixtureBytes("TINY.MAP"));  // quitting wrote nothing
}

TEST(Walk, ALongDescriptionScrollsWhileTypedThenTheScreenComesBack) {
  TempDir dir;
  dir.copyFixture("TINY.MAP");
  PtySession s;
  s.start({"TINY"}, dir.path());
  ASSERT_TRUE(s.waitForText(1, " TINY.MAP [Tiny Inn] ")) << s.dump();
  s.sendKey("e");
  ASSERT_TRUE(s.waitForText(23, "Enter new Description")) << s.dump();
  s.send(std::string(200, 'x'));
  ASSERT_TRUE(s.waitFor([&] { return s.rowText(1).find(" TINY.MAP ") == std::string::npos; }))
      << s.dump();  // the echo ran past row 24 and scrolled the frame away
  s.sendKey("Enter");
  ASSERT_TRUE(s.waitForText(1, " TINY.MAP [Tiny Inn] ")) << s.dump();
  EXPECT_EQ(s.rowText(1, 1, 1), "╔");
  EXPECT_EQ(s.rowText(3, 34, 80), " " + std::string(45, 'x') + "║");
  EXPECT_EQ(s.rowText(16, 1, 1) + s.rowText(16, 32, 32) + s.rowText(16, 80, 80), "╠╧╣");
  EXPECT_EQ(s.rowText(17, 2, 21), "[G] Goto Room Number");
  EXPECT_EQ(s.rowText(25, 24, 55), " Tarvo, Version 1.10, 02/03/93. ");
  EXPECT_EQ(s.rowText(23, 2, 76), std::string(75, ' '));
}

}  // namespace
}  // namespace tarvo::e2e
