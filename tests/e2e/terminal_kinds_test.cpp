// What each kind of terminal and locale gets: the terminfo entry and the code set decide.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "harness.h"
#include "map_text.h"

namespace tarvo::e2e {
namespace {

using Env = std::vector<std::pair<std::string, std::string>>;

StartOptions on(const TempDir& dir, const Env& env, std::vector<std::string> args = {"tiny"}) {
  StartOptions o;
  o.args = std::move(args);
  o.dir = dir.path();
  o.env = env;
  return o;
}

// Opens TINY.MAP and walks to room 2; the bytes the program wrote until then.
std::string walk(const Env& env) {
  TempDir dir;
  dir.copyFixture("TINY.MAP");
  PtySession s;
  s.start(on(dir, env));
  EXPECT_TRUE(s.waitForText(2, "Current Room [Room 1]")) << s.dump();
  s.sendKey("Up");
  EXPECT_TRUE(s.waitForText(2, "Current Room [Room 2]")) << s.dump();
  return s.output();
}

bool hasBright16Sgr(const std::string& out) {
  static const std::regex bright("\x1b\\[([0-9;]*;)?9[0-7][;m]");
  return std::regex_search(out, bright);
}

TEST(TerminalKinds, Xterm256ColourBytesAreAsBefore) {
  EXPECT_EQ(walk({}), fixtureBytes("xterm-256color.out"));
}

// A terminal whose entry says it takes what xterm-256color takes gets the same bytes, and so
// does one without an entry here (common over ssh), as an xterm-compatible terminal.
class LikeXterm : public testing::TestWithParam<const char*> {};

TEST_P(LikeXterm, GetsTheXtermBytes) {
  EXPECT_EQ(walk({{"TERM", GetParam()}}), fixtureBytes("xterm-256color.out"));
}

INSTANTIATE_TEST_SUITE_P(Terms, LikeXterm, testing::Values("tmux-256color", "xterm-kitty", ""));

struct OlderTerminal {
  const char* term;
  bool colours;      // eight of them; without, bold alone marks the bright ones
  bool cursorModes;  // ?25 shows and hides the cursor
};

class Older : public testing::TestWithParam<OlderTerminal> {};

// Bright colours as bold where only eight colours are, and none of the private modes the entry
// does not name.
TEST_P(Older, GetsOnlyWhatItsEntryNames) {
  const OlderTerminal& c = GetParam();
  TempDir dir;
  dir.copyFixture("TINY.MAP");
  PtySession s;
  s.start(on(dir, {{"TERM", c.term}}));
  ASSERT_TRUE(s.waitForText(2, "Current Room [Room 1]")) << s.dump();
  EXPECT_NE(s.rowText(3).find("Front desk, lobby"), std::string::npos) << s.dump();
  s.sendKey("q");
  ASSERT_TRUE(s.waitForText(23, "Are you sure you want to quit (y/N)?")) << s.dump();
  EXPECT_TRUE(s.bold(23, 3)) << "the prompt colour, yellow, is bright";
  EXPECT_TRUE(s.bold(1, 1)) << "the frame colour, light cyan, is bright";
  if (c.colours) {
    EXPECT_EQ(s.fg(23, 3) & 7, 6) << "yellow's own colour, brown";
  }
  s.sendKey("y");
  ASSERT_TRUE(s.waitForText(1, "Thank you for using Tarvo")) << s.dump();
  EXPECT_EQ(s.waitExit(), 0);
  EXPECT_TRUE(s.cooked());

  const std::string& out = s.output();
  EXPECT_FALSE(hasBright16Sgr(out));
  for (const char* mode : {"\x1b[?2026", "\x1b[?2004", "\x1b[?1036"}) {
    EXPECT_EQ(out.find(mode), std::string::npos) << c.term << " takes no " << mode + 1;
  }
  EXPECT_EQ(out.find("\x1b[?25") != std::string::npos, c.cursorModes);
  static const std::regex colour("\x1b\\[([0-9;]*;)?[34][0-7][;m]");
  EXPECT_EQ(std::regex_search(out, colour), c.colours);
}

INSTANTIATE_TEST_SUITE_P(Terms, Older,
                         testing::Values(OlderTerminal{"vt100", false, false},
                                         OlderTerminal{"linux", true, true},
                                         OlderTerminal{"screen", true, true}),
                         [](const testing::TestParamInfo<OlderTerminal>& info) {
                           return std::string(info.param.term);
                         });

TEST(TerminalKinds, OneThatCannotPlaceTheCursorIsRefused) {
  TempDir dir;
  dir.copyFixture("TINY.MAP");
  PtySession s;
  s.start(on(dir, {{"TERM", "dumb"}}));
  EXPECT_EQ(s.waitExit(), 1);
  s.pump();
  EXPECT_EQ(s.output(),
            "tarvo: the terminal 'dumb' cannot place the cursor, which Tarvo needs: is TERM "
            "right?\r\n");
  EXPECT_TRUE(s.cooked());
}

// A map whose texts hold letters, control codes and box lines that plain ASCII lacks.
const std::string OddGlyphs = "Caf\x82 \x01 \xb0 \x7f end";

struct LocaleCase {
  const char* name;
  const char* term;
  const char* topLeft;  // the frame's corner, as the terminal shows it
  const char* tee;      // where the vertical divider stands on the middle one
  const char* edge;     // the top edge
  const char* side;     // the left edge
};

class PlainLocale : public testing::TestWithParam<LocaleCase> {};

// Not UTF-8: box lines through the line-drawing set where the entry has one, plain ASCII where
// not, and a question mark for what the code set lacks. No byte above 0x7f ever goes out.
TEST_P(PlainLocale, WritesOnlyWhatTheCodeSetHolds) {
  const LocaleCase& c = GetParam();
  TempDir dir;
  dir.write("ODD.MAP", mapText("Odd \xb1 Inn", 1, {{1, {OddGlyphs, "", {0, 0, 0, 0, 0, 0}}}}));
  PtySession s;
  s.start(on(dir, {{"TERM", c.term}, {"LANG", "C"}, {"LC_ALL", "C"}}, {"odd"}));
  ASSERT_TRUE(s.waitForText(2, "Current Room [Room 1]")) << s.dump();
  EXPECT_NE(s.rowText(1).find("ODD.MAP [Odd ? Inn]"), std::string::npos) << s.dump();
  EXPECT_NE(s.rowText(3).find("Caf? ? ? ? end"), std::string::npos) << s.dump();
  EXPECT_EQ(s.cellText(1, 1), c.topLeft);
  EXPECT_EQ(s.cellText(16, 32), c.tee);
  EXPECT_EQ(s.cellText(16, 2), c.edge);
  EXPECT_EQ(s.cellText(2, 1), c.side);
  s.sendKey("q");
  ASSERT_TRUE(s.waitForText(23, "Are you sure you want to quit (y/N)?")) << s.dump();
  s.sendKey("y");
  ASSERT_TRUE(s.waitForText(1, "Thank you for using Tarvo")) << s.dump();
  EXPECT_EQ(s.waitExit(), 0);
  const std::string& out = s.output();
  auto high = std::find_if(out.begin(), out.end(), [](char b) { return (b & 0x80) != 0; });
  EXPECT_EQ(high, out.end()) << "a byte above 0x7f at " << (high - out.begin());
}

INSTANTIATE_TEST_SUITE_P(
    Terms, PlainLocale,
    testing::Values(LocaleCase{"LineDrawing", "xterm-256color", "┌", "┴", "─", "│"},
                    LocaleCase{"NoEntry", "xterm-kitty", "┌", "┴", "─", "│"},
                    LocaleCase{"Ascii", "xterm-r5", "+", "+", "-", "|"}),
    [](const testing::TestParamInfo<LocaleCase>& info) { return std::string(info.param.name); });

// After the last "\e[0m" in out, no colour is set again: what follows is in the terminal's own.
testing::AssertionResult endsInOwnColours(const std::string& out) {
  std::size_t reset = out.rfind("\x1b[0m");
  if (reset == std::string::npos) return testing::AssertionFailure() << "no SGR 0";
  static const std::regex colour("\x1b\\[[0-9;]*m");
  std::string rest = out.substr(reset + 4);
  if (std::regex_search(rest, colour)) {
    return testing::AssertionFailure() << "a colour set after the last SGR 0";
  }
  return testing::AssertionSuccess();
}

TEST(WaysOut, TheExitScreenIsClearedInTheTerminalsColours) {
  TempDir dir;
  dir.copyFixture("TINY.MAP");
  PtySession s;
  openMap(s, dir, "tiny");
  s.sendKey("q");
  ASSERT_TRUE(s.waitForText(23, "Are you sure you want to quit (y/N)?")) << s.dump();
  s.sendKey("y");
  ASSERT_TRUE(s.waitForText(1, "Thank you for using Tarvo")) << s.dump();
  EXPECT_EQ(s.waitExit(), 0);
  const std::string& out = s.output();
  std::size_t clear = out.rfind("\x1b[2J");
  ASSERT_NE(clear, std::string::npos);
  EXPECT_EQ(out.substr(clear - 7, 7), "\x1b[0m\x1b[H") << "SGR 0 before the clear";
  EXPECT_TRUE(endsInOwnColours(out.substr(clear)));
  EXPECT_TRUE(s.defaultColours(1, 16));
  EXPECT_TRUE(s.defaultColours(7, 1));
  EXPECT_EQ(s.cursor(), std::make_pair(7, 1));
}

TEST(WaysOut, ASignalLeavesTheTerminalInItsOwnColours) {
  TempDir dir;
  dir.copyFixture("TINY.MAP");
  PtySession s;
  openMap(s, dir, "tiny");
  s.signal(SIGTERM);
  EXPECT_EQ(s.waitExit(), 0);
  const std::string& out = s.output();
  std::size_t reset = out.rfind("\x1b[0m");
  ASSERT_NE(reset, std::string::npos);
  EXPECT_NE(out.find("\r\n", reset), std::string::npos) << "the fresh line after SGR 0";
  EXPECT_TRUE(endsInOwnColours(out));
  EXPECT_TRUE(s.defaultColours(s.cursor().first, 1));
}

TEST(WaysOut, QuittingUnderTheSmallTerminalNoticeLeavesItsOwnColours) {
  TempDir dir;
  dir.copyFixture("TINY.MAP");
  PtySession s;
  openMap(s, dir, "tiny");
  s.resize(20, 80);
  ASSERT_TRUE(s.waitForScreen("The terminal is 80x20.")) << s.dump();
  std::size_t clear = s.output().rfind("\x1b[2J");
  ASSERT_NE(clear, std::string::npos);
  EXPECT_EQ(s.output().substr(clear - 7, 7), "\x1b[0m\x1b[H") << "SGR 0 before the clear";
  EXPECT_TRUE(s.defaultColours(1, 1));
  s.sendKey("q");
  EXPECT_EQ(s.waitExit(), 0);
  EXPECT_TRUE(endsInOwnColours(s.output()));
}

}  // namespace
}  // namespace tarvo::e2e
