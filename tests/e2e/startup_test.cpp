// Start-up without a map: the help screen, the exit screen, and the terminal left behind.
#include <gtest/gtest.h>

#include "harness.h"

namespace tarvo::e2e {
namespace {

const std::string Banner = " Tarvo, Version 1.10, 02/03/93. ";
const std::string ThankYou = "Thank you for using Tarvo version 1.10, 02/03/93.";

void expectHelpScreen(const PtySession& s) {
  struct Junction {
    int row, col;
    const char* glyph;
  };
  for (Junction j : {Junction{16, 1, "╠"},
                     {16, 80, "╣"},
                     {1, 32, "╤"},
                     {16, 32, "╧"},
                     {22, 1, "╟"},
                     {22, 80, "╢"},
                     {1, 1, "╔"},
                     {1, 80, "╗"},
                     {25, 1, "╚"},
                     {25, 80, "╝"}}) {
    EXPECT_EQ(s.cellText(j.row, j.col), j.glyph) << "row " << j.row << " col " << j.col;
  }
  // 32 characters centred start in column 40 - 16; row 17 pads once more.
  EXPECT_EQ(s.rowText(25, 24, 55), Banner);
  EXPECT_EQ(s.cellText(25, 23), "═");
  EXPECT_EQ(s.cellText(25, 56), "═");
  EXPECT_EQ(s.rowText(17, 23, 56), " " + Banner + " ");
  EXPECT_EQ(s.rowText(19, 2, 68),
            "This program edits and creates Motel Map files for use with Kestrel");
  EXPECT_EQ(s.rowText(20, 2, 52), "Motel.  The command line parameters are as follows:");
  EXPECT_EQ(s.rowText(23, 2, 34), " Tarvo ?      -- This help screen");
  EXPECT_EQ(s.rowText(24, 2, 77),
            " Tarvo BigMap -- Loads BigMap.MAP (.MAP automatically added)  Press any key.");
  EXPECT_EQ(s.fg(1, 1), 11);
  EXPECT_EQ(s.fg(25, 30), 11);
  EXPECT_EQ(s.fg(17, 30), 11);
  EXPECT_EQ(s.fg(19, 2), 11);
  EXPECT_EQ(s.fg(20, 2), 11);
  EXPECT_EQ(s.fg(23, 3), 14);
  EXPECT_EQ(s.fg(24, 3), 14);
  EXPECT_EQ(s.fg(24, 77), 14);
  EXPECT_EQ(s.bg(24, 77), 0);
}

void expectExitScreen(const PtySession& s) {
  EXPECT_EQ(s.rowText(1, 16, 64), ThankYou);
  // In the terminal's own colours, whatever the dialogue before it left set.
  EXPECT_TRUE(s.defaultColours(1, 16));
  EXPECT_TRUE(s.defaultColours(25, 80));
  for (int r = 2; r <= 25; ++r) {
    EXPECT_EQ(s.rowText(r), std::string(80, ' ')) << "row " << r;
  }
  EXPECT_EQ(s.cursor(), std::make_pair(7, 1));
}

bool showsHelp(PtySession& s, std::chrono::milliseconds deadline = DefaultDeadline) {
  return s.waitForText(24, "Press any key.", deadline);
}
bool showsExit(PtySession& s) { return s.waitForText(1, ThankYou); }

class HelpArgument : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(HelpArgument, ShowsHelpThenExitScreen) {
  TempDir dir;
  PtySession s;
  s.start(GetParam(), dir.path());
  ASSERT_TRUE(showsHelp(s)) << s.dump();
  expectHelpScreen(s);
  EXPECT_EQ(s.cursor(), std::make_pair(24, 78));

  s.sendKey("x");
  ASSERT_TRUE(showsExit(s)) << s.dump();
  EXPECT_EQ(s.waitExit(), 0);
  expectExitScreen(s);
  EXPECT_TRUE(s.cooked());
  EXPECT_FALSE(s.altScreenUsed());
  EXPECT_TRUE(dir.namesBesideLocks().empty()) << "the help screen opens no file";
}

INSTANTIATE_TEST_SUITE_P(Arguments, HelpArgument,
                         testing::Values(std::vector<std::string>{},
                                         std::vector<std::string>{"   "},
                                         std::vector<std::string>{"?"},
                                         std::vector<std::string>{"/?"},
                                         std::vector<std::string>{" ", "?", " "}));

// Keys that a cooked terminal would turn into signals or flow control reach the program
// as ordinary keys: here, the one that ends the help screen.
class ControlKey : public testing::TestWithParam<const char*> {};

TEST_P(ControlKey, IsAnOrdinaryKey) {
  TempDir dir;
  PtySession s;
  s.start({}, dir.path());
  ASSERT_TRUE(showsHelp(s)) << s.dump();
  s.sendKey(GetParam());
  ASSERT_TRUE(showsExit(s)) << s.dump();
  EXPECT_EQ(s.waitExit(), 0);
  EXPECT_TRUE(s.cooked());
}

INSTANTIATE_TEST_SUITE_P(Keys, ControlKey,
                         testing::Values("Ctrl+C", "Ctrl+Z", "Ctrl+\\", "Ctrl+S", "Ctrl+Q",
                                         "Ctrl+O", "Ctrl+V", "Ctrl+M", "Ctrl+J"));

TEST(Terminal, IsSetUpAndRestoredAroundTheRun) {
  TempDir dir;
  PtySession s;
  s.start({}, dir.path());
  ASSERT_TRUE(showsHelp(s)) << s.dump();
  termios raw = s.mode();
  EXPECT_FALSE(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
  EXPECT_FALSE(raw.c_iflag & (IXON | ICRNL));
  EXPECT_NE(s.output().find("\x1b[?2004h"), std::string::npos) << "bracketed paste on";
  // xterm sends Alt+key as Esc and the key only when asked; its own setting is saved first.
  std::size_t saved = s.output().find("\x1b[?1036s");
  std::size_t metaEsc = s.output().find("\x1b[?1036h");
  ASSERT_NE(saved, std::string::npos) << "Alt key setting saved";
  ASSERT_NE(metaEsc, std::string::npos) << "Alt keys as Esc-prefixed";
  EXPECT_LT(saved, metaEsc);
  EXPECT_LT(metaEsc, s.output().find("\x1b[?2026h")) << "before the first frame";

  s.sendKey("x");
  EXPECT_EQ(s.waitExit(), 0);
  EXPECT_TRUE(s.cooked());
  const std::string& out = s.output();
  std::string afterLastFrame = out.substr(out.rfind("\x1b[?2026l"));
  EXPECT_NE(afterLastFrame.find("\x1b[?2004l"), std::string::npos) << "bracketed paste off";
  EXPECT_NE(afterLastFrame.find("\x1b[0m"), std::string::npos) << "colours reset";
  EXPECT_NE(afterLastFrame.find("\x1b[?25h"), std::string::npos) << "cursor shown";
  EXPECT_NE(afterLastFrame.find("\x1b[?1036r"), std::string::npos) << "Alt key setting back";
  EXPECT_EQ(out.find("\x1b[?1049h"), std::string::npos) << "no alternate screen";
  EXPECT_FALSE(s.altScreenUsed());
}

// A signal from outside ends the program with status 0, the last screen still showing. (On a
// taller terminal than the screen, so that the fresh line for the shell scrolls nothing away.)
class EndSignal : public testing::TestWithParam<int> {};

TEST_P(EndSignal, RestoresTheTerminalAndEndsWithZero) {
  TempDir dir;
  PtySession s;
  StartOptions o;
  o.dir = dir.path();
  o.rows = 30;
  s.start(o);
  ASSERT_TRUE(showsHelp(s)) << s.dump();
  s.signal(GetParam());
  EXPECT_EQ(s.waitExit(), 0) << s.dump();
  EXPECT_TRUE(s.cooked());
  EXPECT_NE(s.output().rfind("\x1b[?2004l"), std::string::npos);
  expectHelpScreen(s);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignal,
                         testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2,
                                         SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPWR,
                                         SIGSTKFLT));

// Ended by a signal, the program leaves the cursor at the start of a line below the last
// screen row, so the shell's prompt does not land in the middle of the screen. A terminal no
// taller than the screen scrolls up by one for it.
struct FreshLineCase {
  int rows;
  int cursorRow;  // afterwards
  int helpRow;    // where the help screen's last line is afterwards
};

class SignalEnd : public testing::TestWithParam<FreshLineCase> {};

TEST_P(SignalEnd, LeavesTheCursorOnAFreshLineBelowTheScreen) {
  const FreshLineCase& c = GetParam();
  TempDir dir;
  PtySession s;
  StartOptions o;
  o.dir = dir.path();
  o.rows = c.rows;
  s.start(o);
  ASSERT_TRUE(showsHelp(s)) << s.dump();
  s.signal(SIGTERM);
  EXPECT_EQ(s.waitExit(), 0) << s.dump();
  EXPECT_EQ(s.cursor(), std::make_pair(c.cursorRow, 1)) << s.dump();
  EXPECT_EQ(s.rowText(c.cursorRow), std::string(80, ' ')) << s.dump();
  EXPECT_NE(s.rowText(c.helpRow).find("Press any key."), std::string::npos) << s.dump();
}

INSTANTIATE_TEST_SUITE_P(Heights, SignalEnd,
                         testing::Values(FreshLineCase{30, 26, 24}, FreshLineCase{25, 25, 23},
                                         FreshLineCase{24, 24, 23}),
                         [](const testing::TestParamInfo<FreshLineCase>& info) {
                           return "Rows" + std::to_string(info.param.rows);
                         });

// A crash still gives the terminal back, then dies of the signal as it would have.
class CrashSignal : public testing::TestWithParam<int> {};

TEST_P(CrashSignal, RestoresTheTerminalAndDiesOfTheSignal) {
  TempDir dir;
  PtySession s;
  s.start({}, dir.path());
  ASSERT_TRUE(showsHelp(s)) << s.dump();
  s.signal(GetParam());
  EXPECT_EQ(s.waitExit(), 128 + GetParam()) << s.dump();
  EXPECT_TRUE(s.cooked());
  EXPECT_NE(s.output().rfind("\x1b[?2004l"), std::string::npos);
  EXPECT_NE(s.output().rfind("\x1b[?7h"), std::string::npos) << "autowrap back on";
  EXPECT_NE(s.output().rfind("\x1b[?1036r"), std::string::npos) << "Alt key setting back";
}

INSTANTIATE_TEST_SUITE_P(Signals, CrashSignal,
                         testing::Values(SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP,
                                         SIGSYS));

TEST(Terminal, TooSmallShowsNoticeUntilLargeEnough) {
  TempDir dir;
  PtySession s;
  StartOptions o;
  o.dir = dir.path();
  o.rows = 20;
  o.cols = 70;
  s.start(o);
  ASSERT_TRUE(s.waitForScreen("The terminal is 70x20.")) << s.dump();
  EXPECT_TRUE(s.waitForScreen("Tarvo needs at least 80x24.")) << s.dump();

  s.resize(25, 80);
  ASSERT_TRUE(showsHelp(s)) << s.dump();
  expectHelpScreen(s);
  EXPECT_EQ(s.cursor(), std::make_pair(24, 78));
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(s.rowText(r).find("needs"), std::string::npos) << s.dump();
  }

  // A key typed while the screen is hidden is refused with a beep, not kept for later.
  s.resize(23, 80);
  ASSERT_TRUE(s.waitForScreen("80x23")) << s.dump();
  int bells = s.bells();
  s.sendKey("x");
  ASSERT_TRUE(s.waitFor([&] { return s.bells() > bells; })) << s.dump();
  s.resize(30, 100);
  ASSERT_TRUE(showsHelp(s)) << s.dump();
  expectHelpScreen(s);
  s.sendKey("x");
  ASSERT_TRUE(showsExit(s)) << s.dump();
  EXPECT_EQ(s.waitExit(), 0);
  EXPECT_EQ(s.cursor(), std::make_pair(7, 1));
  EXPECT_TRUE(s.cooked());
}

// Ctrl+L writes the whole screen again, say after another program wrote over it, and is no
// key of the program's: the help screen, which any key ends, stays.
TEST(Terminal, CtrlLRepaintsTheWholeScreen) {
  TempDir dir;
  PtySession s;
  s.start({}, dir.path());
  ASSERT_TRUE(showsHelp(s)) << s.dump();
  s.writeFromOutside("\x1b[2J\x1b[5;10HMessage from root");
  ASSERT_TRUE(s.waitForText(5, "Message from root")) << s.dump();
  ASSERT_FALSE(showsHelp(s, 0ms));
  s.sendKey("Ctrl+L");
  ASSERT_TRUE(showsHelp(s)) << s.dump();
  expectHelpScreen(s);
  EXPECT_EQ(s.rowText(5).find("Message"), std::string::npos) << s.dump();
  EXPECT_EQ(s.cursor(), std::make_pair(24, 78));
  EXPECT_TRUE(s.running());
  s.sendKey("x");
  EXPECT_TRUE(showsExit(s)) << s.dump();
  EXPECT_EQ(s.waitExit(), 0);
}

TEST(Terminal, ResizeRepaintsTheWholeScreen) {
  TempDir dir;
  PtySession s;
  s.start({}, dir.path());
  ASSERT_TRUE(showsHelp(s)) << s.dump();
  s.clearOutput();
  s.resize(30, 100);
  ASSERT_TRUE(s.waitFor([&] { return s.output().find("\x1b[2J") != std::string::npos; }))
      << "a resize repaints";
  ASSERT_TRUE(showsHelp(s));
  expectHelpScreen(s);
  EXPECT_EQ(s.cursor(), std::make_pair(24, 78));
}

}  // namespace
}  // namespace tarvo::e2e
