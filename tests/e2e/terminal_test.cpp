// The real terminal under stress: stray bytes, signals and a terminal that goes away.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>

#include "harness.h"
#include "map_text.h"

namespace tarvo::e2e {
namespace {

void openTiny(PtySession& s, const TempDir& dir) {
  dir.copyFixture("TINY.MAP");
  openMap(s, dir, "tiny");
}

const char* const DescriptionQuestion =
    "Enter new Description for the current Room, or just Enter to keep the same:";

void startDescription(PtySession& s) {
  s.sendKey("e");
  ASSERT_TRUE(s.waitForText(23, DescriptionQuestion)) << s.dump();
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

// The process's open flags of one of its descriptors, from /proc.
int openFlags(pid_t pid, int fd) {
  std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + std::to_string(fd));
  std::string key;
  while (info >> key) {
    if (key == "flags:") {
      std::string octal;
      info >> octal;
      return std::stoi(octal, nullptr, 8);
    }
  }
  return -1;
}

char processState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  std::size_t end = line.rfind(')');
  return end != std::string::npos && end + 2 < line.size() ? line[end + 2] : '?';
}

// A signal ends the wait for a key by making the editor's own description of the terminal
// non-blocking: the one it shares with the shell stays as it was, and the editor goes back
// to sleeping in its wait rather than spinning.
TEST(Signal, AWakeUpLeavesTheSharedTerminalBlocking) {
  TempDir dir;
  PtySession s;
  openTiny(s, dir);
  s.clearOutput();
  s.resize(30, 90);
  ASSERT_TRUE(s.waitFor([&] { return s.output().find("\x1b[2J") != std::string::npos; }))
      << "repainted at the new size";
  for (int fd : {0, 1}) {
    int flags = openFlags(s.pid(), fd);
    ASSERT_GE(flags, 0);
    EXPECT_FALSE(flags & O_NONBLOCK) << "descriptor " << fd;
  }
  EXPECT_TRUE(s.waitFor([&] { return processState(s.pid()) == 'S'; })) << "asleep in its wait";
  s.sendKey("Up");
  EXPECT_TRUE(s.waitForText(2, "Current Room [Room 2]")) << s.dump();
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
    std::size_t restored = out.find("\x1b[?2004l\x1b[?7h\x1b[?25h\x1b[?1036l\x1b[?1036r");
    return restored != std::string::npos &&
           out.find("\x1b[?1036h", restored) != std::string::npos &&
           out.find("\x1b[2J", restored) != std::string::npos;
  })) << "restored, then set up and repainted";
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

// ---- terminals of 24 rows and smaller

StartOptions sized(const TempDir& dir, const std::vector<std::string>& args, int rows) {
  StartOptions o;
  o.args = args;
  o.dir = dir.path();
  o.rows = rows;
  return o;
}

const std::string DialogueRowBlank = "║" + std::string(78, ' ') + "║";

// Row 25 holds only the bottom border and the banner: 24 rows are enough, and the dialogues on
// rows 23 and 24 work there. Nothing is written to the row the terminal does not have (it would
// land on row 24).
TEST(SmallTerminal, TwentyFourRowsShowTheMapAndTheDialogues) {
  TempDir dir;
  dir.copyFixture("TINY.MAP");
  PtySession s;
  s.start(sized(dir, {"tiny"}, 24));
  ASSERT_TRUE(s.waitForText(2, "Current Room [Room 1]")) << s.dump();
  EXPECT_NE(s.rowText(3).find("Front desk, lobby"), std::string::npos) << s.dump();
  EXPECT_EQ(s.rowText(24), DialogueRowBlank) << s.dump();
  EXPECT_EQ(s.screenText().find("Tarvo, Version"), std::string::npos) << s.dump();

  s.sendKey("e");
  ASSERT_TRUE(s.waitForText(23, DescriptionQuestion)) << s.dump();
  type(s, "Lobby");
  ASSERT_TRUE(s.waitForText(24, "Lobby")) << s.dump();
  EXPECT_EQ(s.cursor(), std::make_pair(24, 7));
  s.sendKey("Enter");
  ASSERT_TRUE(waitForIdle(s)) << s.dump();

  s.sendKey("q");
  ASSERT_TRUE(s.waitForText(23, "Changes have been made. Save changes? (Y/n)?")) << s.dump();
  s.sendKey("y");
  ASSERT_TRUE(s.waitForText(23, "Enter name of Map, Q to quit, or Enter for TINY.MAP")) << s.dump();
  EXPECT_EQ(s.cursor().first, 24);
  s.sendKey("Enter");
  ASSERT_TRUE(s.waitForText(24, "Quit to DOS (Y/n)?")) << s.dump();
  EXPECT_NE(s.rowText(23).find("Save Finished."), std::string::npos) << s.dump();
  EXPECT_EQ(s.rowText(24, 1, 1), "║") << s.dump();
  EXPECT_EQ(s.rowText(24, 80, 80), "║") << s.dump();
  EXPECT_EQ(s.screenText().find("Tarvo, Version"), std::string::npos) << s.dump();

  // Grown by a row, the terminal shows row 25 too.
  s.resize(25, 80);
  ASSERT_TRUE(s.waitForText(25, " Tarvo, Version 1.10, 02/03/93. ")) << s.dump();
  EXPECT_EQ(s.cellText(25, 1), "╚");
  EXPECT_TRUE(s.waitForText(24, "Quit to DOS (Y/n)?")) << s.dump();
  s.sendKey("y");
  ASSERT_TRUE(s.waitForText(1, "Thank you for using Tarvo")) << s.dump();
  EXPECT_EQ(s.waitExit(), 0);
  EXPECT_NE(fileLine(dir.read("TINY.MAP"), 2).find("\"Lobby\""), std::string::npos);
}

// Keys typed while the notice hides the screen would act on something unseen: they are
// refused with a beep, and nothing of them is left for when the screen comes back.
TEST(SmallTerminal, KeysTypedUnderTheNoticeAreRefused) {
  TempDir dir;
  PtySession s;
  openTiny(s, dir);
  s.resize(20, 80);
  ASSERT_TRUE(s.waitForScreen("The terminal is 80x20.")) << s.dump();
  EXPECT_TRUE(s.waitForScreen("or press Esc, q or Ctrl+C to quit.")) << s.dump();
  for (const char* key : {"Up", "g", "5", "Enter"}) {
    int bells = s.bells();
    s.sendKey(key);
    ASSERT_TRUE(s.waitFor([&] { return s.bells() > bells; })) << key << "\n" << s.dump();
  }
  s.resize(25, 80);
  ASSERT_TRUE(s.waitForText(2, "Current Room [Room 1]")) << s.dump();
  // The next key is the first the program sees: a dropped key would have been handled first.
  s.sendKey("Down");
  s.sendKey("q");
  ASSERT_TRUE(s.waitForText(23, "Are you sure you want to quit (y/N)?")) << s.dump();
  EXPECT_NE(s.rowText(2).find("Current Room [Room 1]"), std::string::npos) << s.dump();
}

// With no unsaved changes the quit keys work under the notice as well, at once, and leave the
// shell's prompt on the line below it.
class QuitUnderTheNotice : public testing::TestWithParam<const char*> {};

TEST_P(QuitUnderTheNotice, EndsAtOnceWithoutUnsavedChanges) {
  TempDir dir;
  dir.copyFixture("TINY.MAP");
  PtySession s;
  s.start(sized(dir, {"tiny"}, 23));
  ASSERT_TRUE(s.waitForScreen("or press Esc, q or Ctrl+C to quit.")) << s.dump();
  s.sendKey(GetParam());
  EXPECT_EQ(s.waitExit(), 0) << s.dump();
  EXPECT_TRUE(s.cooked());
  EXPECT_EQ(s.cursor(), std::make_pair(5, 1)) << s.dump();
  EXPECT_NE(s.rowText(4).find("or press Esc, q or Ctrl+C to quit."), std::string::npos);
  EXPECT_EQ(dir.namesBesideLocks(), std::vector<std::string>{"TINY.MAP"});
}

INSTANTIATE_TEST_SUITE_P(Keys, QuitUnderTheNotice, testing::Values("Esc", "q", "Q", "Ctrl+C"));

// A terminal too short or too narrow for the whole notice gets its two lines that matter, cut
// to its width: no line lands on another, and q still quits.
TEST(SmallTerminal, ATinyTerminalGetsTheShortNotice) {
  struct Case {
    int rows, cols;
    std::vector<std::string> shown;  // the rows, trimmed
  } cases[] = {
      {3, 40, {"Tarvo needs at least 80x24.", "Make it larger, or press q to quit.", ""}},
      {2, 12, {"Tarvo needs", "Make it larg"}},
      {1, 30, {"Tarvo needs at least 80x24."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.cols));
    TempDir dir;
    dir.copyFixture("TINY.MAP");
    PtySession s;
    StartOptions o = sized(dir, {"tiny"}, c.rows);
    o.cols = c.cols;
    s.start(o);
    ASSERT_TRUE(s.waitForScreen(c.shown[0])) << s.dump();
    ASSERT_TRUE(s.waitFor([&] {
      for (int r = 1; r <= c.rows; ++r) {
        if (support::rightTrimmed(s.rowText(r)) != c.shown[static_cast<std::size_t>(r - 1)])
          return false;
      }
      return true;
    })) << s.dump();
    s.sendKey("q");
    EXPECT_EQ(s.waitExit(), 0) << s.dump();
  }
}

// With unsaved changes the notice says so and the quit keys are refused like any other: only
// the map, once the terminal is large enough, can save them.
TEST(SmallTerminal, UnsavedChangesKeepTheProgramUnderTheNotice) {
  TempDir dir;
  PtySession s;
  openTiny(s, dir);
  startDescription(s);
  type(s, "Lobby");
  s.sendKey("Enter");
  ASSERT_TRUE(waitForIdle(s)) << s.dump();
  s.resize(24, 79);
  ASSERT_TRUE(s.waitForScreen("The terminal is 79x24.")) << s.dump();
  EXPECT_TRUE(s.waitForScreen("The map has unsaved changes:")) << s.dump();
  EXPECT_TRUE(s.waitForScreen("make the terminal larger")) << s.dump();
  EXPECT_TRUE(s.waitForScreen("to return to the map.")) << s.dump();
  EXPECT_EQ(s.screenText().find("quit"), std::string::npos) << s.dump();
  for (const char* key : {"Esc", "q", "Ctrl+C"}) {
    int bells = s.bells();
    s.sendKey(key);
    ASSERT_TRUE(s.waitFor([&] { return s.bells() > bells; })) << key << "\n" << s.dump();
  }
  EXPECT_TRUE(s.running());
  s.resize(24, 80);
  ASSERT_TRUE(s.waitForText(3, " Lobby")) << s.dump();
  s.sendKey("q");
  ASSERT_TRUE(s.waitForText(23, "Changes have been made. Save changes? (Y/n)?")) << s.dump();
}

// ---- the cursor

// Waiting for a command the cursor is hidden; where the user types a line or answers a
// question it shows, at the place the answer goes.
TEST(Cursor, HiddenAtTheMapShownWhereTheUserTypes) {
  TempDir dir;
  PtySession s;
  openTiny(s, dir);
  ASSERT_TRUE(s.waitFor([&] { return !s.cursorVisible(); })) << "hidden at the map";

  s.sendKey("g");
  ASSERT_TRUE(s.waitForText(23, "Enter Room Number: [1 - 2]")) << s.dump();
  ASSERT_TRUE(s.waitFor([&] { return s.cursorVisible(); })) << "shown for the typed line";
  EXPECT_EQ(s.cursor(), std::make_pair(23, 29));
  s.sendKey("2");
  ASSERT_TRUE(s.waitFor([&] { return s.cursor() == std::make_pair(23, 30); })) << s.dump();
  s.sendKey("Enter");
  ASSERT_TRUE(s.waitForText(2, "Current Room [Room 2]")) << s.dump();
  ASSERT_TRUE(s.waitFor([&] { return !s.cursorVisible(); })) << "hidden at the map again";

  s.sendKey("q");
  ASSERT_TRUE(s.waitForText(23, "Are you sure you want to quit (y/N)?")) << s.dump();
  ASSERT_TRUE(s.waitFor([&] { return s.cursorVisible(); })) << "shown for the question";
  EXPECT_EQ(s.cursor(), std::make_pair(23, 39));
  s.sendKey("n");
  ASSERT_TRUE(waitForIdle(s)) << s.dump();
  ASSERT_TRUE(s.waitFor([&] { return !s.cursorVisible(); })) << "hidden after the answer";

  // A command asking for a direction asks a question too.
  s.sendKey("r");
  ASSERT_TRUE(s.waitFor([&] { return !trimmedRow(s, 23).empty() && s.cursorVisible(); }))
      << s.dump();
}

// ---- how long a lone Esc waits

// An arrow key whose bytes come in two writes, as over a slow link, is still one arrow key:
// a lone Esc waits 100 ms for the rest, or as long as ESCDELAY says.
struct SplitKeyCase {
  const char* name;
  const char* escDelay;  // nullptr: not set
  std::chrono::milliseconds gap;
};

class SplitArrow : public testing::TestWithParam<SplitKeyCase> {};

TEST_P(SplitArrow, ReadsAsTheArrow) {
  TempDir dir;
  dir.copyFixture("TINY.MAP");
  PtySession s;
  StartOptions o = sized(dir, {"tiny"}, 25);
  if (GetParam().escDelay) o.env.emplace_back("ESCDELAY", GetParam().escDelay);
  s.start(o);
  ASSERT_TRUE(s.waitForText(2, "Current Room [Room 1]")) << s.dump();
  s.send("\x1b[");
  std::this_thread::sleep_for(GetParam().gap);
  s.send("A");
  ASSERT_TRUE(s.waitForText(2, "Current Room [Room 2]")) << s.dump();
  s.sendKey("q");
  ASSERT_TRUE(s.waitForText(23, "Are you sure you want to quit (y/N)?")) << s.dump();
  EXPECT_EQ(s.rowText(24), DialogueRowBlank) << "no other key came of it\n" << s.dump();
}

INSTANTIATE_TEST_SUITE_P(
    Delays, SplitArrow,
    testing::Values(SplitKeyCase{"Unset", nullptr, 50ms}, SplitKeyCase{"Empty", "", 50ms},
                    SplitKeyCase{"NotANumber", "soon", 50ms}, SplitKeyCase{"Negative", "-5", 50ms},
                    SplitKeyCase{"Longer", "400", 200ms},
                    SplitKeyCase{"FarTooLong", "99999", 200ms}),
    [](const testing::TestParamInfo<SplitKeyCase>& info) { return std::string(info.param.name); });

// With a short ESCDELAY an Esc and a letter 50 ms later are two keys, not Alt+letter: in a
// typed line Esc empties it and the letter is typed.
class ShortEscDelay : public testing::TestWithParam<const char*> {};

TEST_P(ShortEscDelay, MakesEscAndALetterTwoKeys) {
  TempDir dir;
  dir.copyFixture("TINY.MAP");
  PtySession s;
  StartOptions o = sized(dir, {"tiny"}, 25);
  o.env.emplace_back("ESCDELAY", GetParam());
  s.start(o);
  ASSERT_TRUE(s.waitForText(2, "Current Room [Room 1]")) << s.dump();
  startDescription(s);
  type(s, "abc");
  ASSERT_TRUE(s.waitForText(24, "abc")) << s.dump();
  s.sendKey("Esc");
  std::this_thread::sleep_for(50ms);
  s.sendKey("q");
  s.sendKey("Enter");
  ASSERT_TRUE(waitForIdle(s)) << s.dump();
  EXPECT_EQ(trimmedRow(s, 3, 34, 79), " q") << s.dump();
}

INSTANTIATE_TEST_SUITE_P(Delays, ShortEscDelay, testing::Values("10", "0"));

}  // namespace
}  // namespace tarvo::e2e
