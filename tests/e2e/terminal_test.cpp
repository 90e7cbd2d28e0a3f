// The real terminal under stress: stray bytes, signals and a terminal that goes away.
#include <gtest/gtest.h>

#include <thread>

#include "harness.h"
#include "map_text.h"

namespace tarvo::e2e {
namespace {

void openTiny(PtySession& s, const TempDir& dir) {
  dir.copyFixture("TINY.MAP");
  openMap(s, dir, "tiny");
}

bool showsHelp(PtySession& s) { return s.waitForText(24, "Press any key."); }

TEST(Signal, BrokenPipeIsNoReasonToDie) {
  TempDir dir;
  PtySession s;
  s.start({}, dir.path());
  ASSERT_TRUE(showsHelp(s)) << s.dump();
  s.signal(SIGPIPE);
  s.sendKey("x");
  ASSERT_TRUE(s.waitForText(1, "Thank you for using Tarvo")) << s.dump();
  EXPECT_EQ(s.waitExit(), 0);
}

// A stop from outside hands the terminal back before stopping and takes it again after: raw
// mode and the whole screen. (Here the kernel discards the stop itself: the test's process
// group has no shell.)
class StopSignal : public testing::TestWithParam<int> {};

TEST_P(StopSignal, GivesTheTerminalBackAndTakesItAgain) {
  TempDir dir;
  PtySession s;
  openTiny(s, dir);
  s.clearOutput();
  s.signal(GetParam());
  ASSERT_TRUE(s.waitFor([&] {
    const std::string& out = s.output();
    std::size_t restored = out.find("\x1b[?2004l\x1b[?7h\x1b[?25h");
    return restored != std::string::npos && out.find("\x1b[2J", restored) != std::string::npos;
  })) << "restored, then repainted";
  ASSERT_TRUE(s.waitForText(2, "Current Room [Room 1]")) << s.dump();
  EXPECT_NE(s.rowText(3).find("Front desk, lobby"), std::string::npos) << s.dump();
  termios raw = s.mode();
  EXPECT_FALSE(raw.c_lflag & (ICANON | ECHO | ISIG));
  s.sendKey("Up");
  EXPECT_TRUE(s.waitForText(2, "Current Room [Room 2]")) << s.dump();
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal, testing::Values(SIGTSTP, SIGTTIN, SIGTTOU));

// A typed character the screen cannot show rings even though no frame follows it.
TEST(Typing, UnknownCharacterRingsAtOnce) {
  TempDir dir;
  PtySession s;
  openTiny(s, dir);
  int before = s.bells();
  s.send("\xe2\x82\xac");  // the euro sign
  EXPECT_TRUE(s.waitFor([&] { return s.bells() == before + 1; })) << s.dump();
}

}  // namespace
}  // namespace tarvo::e2e
