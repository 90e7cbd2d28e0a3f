#include "screen/console.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "screen/prompt_rows.h"
#include "test_editor.h"

namespace tarvo {
namespace {

using testing::Pace;
using testing::TestEditor;

TEST(ConsoleScreen, ClearScreenBlanksEveryCellAndHomesTheCursor) {
  TestEditor t;
  setCursor(t.con(), 25, 70);
  writeText(t.con(), "abc");
  clearScreen(t.con());
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(charAt(t.con(), r, c), 32);
  EXPECT_EQ(cursorRow(t.con()), 1);
  EXPECT_EQ(cursorColumn(t.con()), 1);
}

TEST(ConsoleScreen, LastCellOfRow25NeverScrolls) {
  TestEditor t;
  setCursor(t.con(), 1, 1);
  writeText(t.con(), "top");
  setCursor(t.con(), 25, 80);
  writeText(t.con(), "x");
  EXPECT_EQ(charAt(t.con(), 25, 80), 'x');
  EXPECT_EQ(t.row(1, 1, 3), "top");
  EXPECT_EQ(cursorColumn(t.con()), 1);
  EXPECT_EQ(cursorRow(t.con()), 24);
}

TEST(ConsoleScreen, PendingWrapOnRow24ScrollsOnlyTheTextWindow) {
  TestEditor t;
  setCursor(t.con(), 25, 1);
  writeText(t.con(), "bottom");
  setCursor(t.con(), 2, 1);
  writeText(t.con(), "second");
  setCursor(t.con(), 24, 80);
  writeText(t.con(), "a");
  EXPECT_EQ(charAt(t.con(), 24, 80), 'a');
  EXPECT_EQ(t.row(2, 1, 6), "second");
  writeText(t.con(), "b");
  EXPECT_EQ(t.row(1, 1, 6), "second");
  EXPECT_EQ(charAt(t.con(), 23, 80), 'a');
  EXPECT_EQ(charAt(t.con(), 24, 1), 'b');
  EXPECT_EQ(t.row(25, 1, 6), "bottom");
}

// A screen made larger for a view keeps the rules at its own size: the text window ends above
// its foot row, the prompt rows stand just above that, positions are held to it; it is never
// made smaller than 80x25 nor larger than its bound, and restoreScreen gives the main one back.
TEST(ConsoleScreen, ALargerScreenKeepsTheRulesAtItsSize) {
  TestEditor t;
  Console& con = t.con();
  const ScreenImage mainScreen = saveScreen(con);
  resizeScreen(con, 40, 120);
  EXPECT_EQ(screenRows(con), 40);
  EXPECT_EQ(screenColumns(con), 120);
  setCursor(con, 40, 1);
  writeText(con, "foot");
  setCursor(con, 1, 1);
  writeText(con, "top");
  setCursor(con, 39, 120);
  writeText(con, "a");
  writeText(con, "b");  // past the last column of the text window: it scrolls
  EXPECT_EQ(charAt(con, 38, 120), 'a');
  EXPECT_EQ(charAt(con, 39, 1), 'b');
  EXPECT_EQ(rowText(con, 40, 1, 4), "foot");
  EXPECT_EQ(con.scrolls, 1);
  showPrompt(con, "asked");
  showMessage(con, "told");
  EXPECT_EQ(rowText(con, 38, 2, 6), "asked");
  EXPECT_EQ(rowText(con, 39, 2, 5), "told");
  setCursor(con, 500, 900);
  EXPECT_EQ(cursorRow(con), 40);
  EXPECT_EQ(cursorColumn(con), 120);

  resizeScreen(con, 10, 20);
  EXPECT_EQ(screenRows(con), ScreenRows);
  EXPECT_EQ(screenColumns(con), ScreenColumns);
  resizeScreen(con, 65535, 65535);
  EXPECT_EQ(screenRows(con), MaxScreenRows);
  EXPECT_EQ(screenColumns(con), MaxScreenColumns);
  restoreScreen(con, mainScreen);
  EXPECT_TRUE(saveScreen(con) == mainScreen);
  EXPECT_EQ(screenRows(con), ScreenRows);
}

TEST(ConsoleScreen, TextThatDoesNotFitStartsOnTheNextRow) {
  TestEditor t;
  setCursor(t.con(), 24, 80);
  writeText(t.con(), "ab");
  EXPECT_EQ(t.row(24, 1, 2), "ab");
  EXPECT_EQ(charAt(t.con(), 23, 80), ' ');

  setCursor(t.con(), 5, 75);
  writeText(t.con(), "0123456789");
  EXPECT_EQ(t.row(6, 1, 10), "0123456789");
  setCursor(t.con(), 8, 71);
  writeText(t.con(), "0123456789");
  EXPECT_EQ(t.row(8, 71, 80), "0123456789");
}

TEST(ConsoleScreen, LongTextWrapsAndFitsFromColumnTwo) {
  TestEditor t;
  std::string text(85, 'x');
  setCursor(t.con(), 3, 1);
  writeText(t.con(), text);
  EXPECT_EQ(t.row(3), std::string(80, 'x'));
  EXPECT_EQ(t.row(4, 1, 6), "xxxxx ");
  setCursor(t.con(), 10, 2);
  writeText(t.con(), text);
  EXPECT_EQ(charAt(t.con(), 10, 2), ' ');
  EXPECT_EQ(t.row(11), std::string(80, 'x'));
  EXPECT_EQ(t.row(12, 1, 6), "xxxxx ");
}

TEST(ConsoleScreen, LineEndsAndEmptyText) {
  TestEditor t;
  setCursor(t.con(), 23, 5);
  writeLine(t.con(), "x");
  EXPECT_EQ(cursorRow(t.con()), 24);
  EXPECT_EQ(cursorColumn(t.con()), 1);
  setCursor(t.con(), 1, 1);
  writeText(t.con(), "first");
  setCursor(t.con(), 25, 3);
  writeLine(t.con(), "");
  EXPECT_EQ(cursorRow(t.con()), 24);
  EXPECT_EQ(t.row(1, 1, 5), "     ");  // scrolled away

  setCursor(t.con(), 10, 80);
  writeText(t.con(), "z");
  writeText(t.con(), "");
  EXPECT_TRUE(t.con().pendingWrap);
  writeLine(t.con(), "");  // from the pending wrap: one row only
  EXPECT_EQ(cursorRow(t.con()), 11);
}

TEST(ConsoleScreen, NumbersAndPrintZones) {
  struct Case {
    int n;
    const char* text;
  } cases[] = {{0, " 0 "}, {300, " 300 "}, {-1, "-1 "}, {5, " 5 "}};
  for (const Case& c : cases) {
    TestEditor t;
    writeNumber(t.con(), c.n);
    EXPECT_EQ(t.row(1, 1, static_cast<int>(std::string(c.text).size())), c.text);
  }
  TestEditor t;
  writeText(t.con(), std::string(19, 'd'));
  tabToZone(t.con());
  EXPECT_EQ(cursorColumn(t.con()), 29);
  setCursor(t.con(), 4, 60);
  tabToZone(t.con());
  EXPECT_EQ(cursorRow(t.con()), 5);
  EXPECT_EQ(cursorColumn(t.con()), 1);
  setCursor(t.con(), 4, 43);
  tabToZone(t.con());
  EXPECT_EQ(cursorColumn(t.con()), 57);
}

TEST(ConsoleScreen, ColoursApplyToLaterWritesOnly) {
  TestEditor t;
  writeText(t.con(), "a");
  setColours(t.con(), 14, 1);
  writeText(t.con(), "b");
  setColour(t.con(), 12);
  writeText(t.con(), "c");
  EXPECT_EQ((cellAt(t.con(), 1, 1)), (Cell{'a', 7, 0}));
  EXPECT_EQ((cellAt(t.con(), 1, 2)), (Cell{'b', 14, 1}));
  EXPECT_EQ((cellAt(t.con(), 1, 3)), (Cell{'c', 12, 1}));
}

TEST(ConsoleScreen, OutOfRangePositionsAreClamped) {
  TestEditor t;
  setCursor(t.con(), 0, -5);
  writeText(t.con(), "a");
  setCursor(t.con(), 99, 200);
  writeText(t.con(), "b");
  EXPECT_EQ(charAt(t.con(), 1, 1), 'a');
  EXPECT_EQ(charAt(t.con(), 25, 80), 'b');
  EXPECT_EQ(charAt(t.con(), -3, 900), charAt(t.con(), 1, 80));
}

// A text that fits in its row lands cell by cell in the pen's colours, whatever its length and
// whatever the cells held, and the cursor ends after it.
TEST(ConsoleScreen, TextInOneRowLandsCellByCell) {
  std::mt19937 random(5);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  TestEditor t;
  Console& con = t.con();
  const std::uint8_t letters[] = {'a', 'b', 200};  // few, so that runs partly match
  for (int step = 0; step < 2000; ++step) {
    const int row = 1 + pick(25), column = 1 + pick(80);
    std::string text(static_cast<std::size_t>(pick(82 - column)), ' ');
    for (char& c : text) c = static_cast<char>(letters[pick(3)]);
    setCursor(con, row, column);
    setColours(con, 1 + pick(2), pick(2));
    ScreenImage expected = saveScreen(con);
    for (std::size_t i = 0; i < text.size(); ++i) {
      expected.cells[row - 1][column - 1 + static_cast<int>(i)] = {
          static_cast<std::uint8_t>(text[i]), con.fg, con.bg};
    }
    const int end = column + static_cast<int>(text.size());
    expected.col = std::min(end, 80);
    expected.pendingWrap = end > 80;
    writeText(con, text);
    ASSERT_TRUE(saveScreen(con) == expected) << "step " << step;
  }
}

// Every cell a write changes lies in the damage, so a frame that looks only there misses
// nothing; a write that changes nothing marks nothing.
TEST(ConsoleDamage, MarksEveryChangedCellAndNothingUnchanged) {
  std::mt19937 random(77);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  TestEditor t;
  Console& con = t.con();
  ScreenImage shown = saveScreen(con);
  const ScreenImage saved = shown;
  for (int step = 0; step < 3000; ++step) {
    setCursor(con, 1 + pick(25), 1 + pick(80));
    setColours(con, pick(16), pick(8));
    switch (pick(9)) {
      case 0:
        writeText(con, std::string(static_cast<std::size_t>(pick(200)), 'a' + pick(26)));
        break;
      case 1: writeChar(con, static_cast<std::uint8_t>(pick(256))); break;
      case 2: writeBlanks(con, pick(170)); break;
      case 3: writeLine(con, "line"); break;  // may scroll the text window
      case 4: writeNumber(con, pick(1000) - 500); break;
      case 5: tabToZone(con); break;
      case 6:
        if (pick(20) == 0) clearScreen(con);
        break;
      case 7:
        if (pick(10) == 0) restoreScreen(con, saved);
        break;
      default: break;
    }
    for (int r = 1; r <= ScreenRows; ++r) {
      for (int c = 1; c <= ScreenColumns; ++c) {
        if (con.cells[r - 1][c - 1] == shown.cells[r - 1][c - 1]) continue;
        ASSERT_TRUE(con.damage.marked(r) && con.damage.first[r - 1] <= c &&
                    c <= con.damage.last[r - 1])
            << "step " << step << ": row " << r << " column " << c << " changed unmarked";
      }
    }
    if (pick(4) == 0) {
      shown = saveScreen(con);
      con.damage.clear();
    }
  }
  con.damage.clear();
  setCursor(con, 5, 10);
  setColours(con, 3, 1);
  writeText(con, "same again");
  con.damage.clear();
  setCursor(con, 5, 10);
  writeText(con, "same again");
  writeBlanks(con, 0);
  for (int r = 1; r <= ScreenRows; ++r) EXPECT_FALSE(con.damage.marked(r)) << r;
}

TEST(ConsoleKeys, PollKeyAndHeldScanCode) {
  TestEditor t({}, Pace::AllAtOnce);
  EXPECT_EQ(pollKey(t.con()), std::nullopt);
  t.key(keys::Up);
  t.key(keys::ctrl('C'));
  EXPECT_EQ(pollKey(t.con()), keys::Up);
  EXPECT_EQ(pollKey(t.con()), Key::ordinary(3));
  t.key(keys::Down);
  t.key('x');
  EXPECT_EQ(waitKey(t.con()), std::string(1, '\0'));
  EXPECT_EQ(waitKey(t.con()), std::string(1, 80));
  EXPECT_EQ(pollKey(t.con()), Key('x'));
  EXPECT_EQ(pollKey(t.con()), std::nullopt);
}

struct LineCase {
  const char* name;
  std::vector<Key> keys;
  std::string result;
  int beeps = 0;
};

class ReadLineEditing : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReadLineEditing, GivesTheEditedLine) {
  const LineCase& c = GetParam();
  TestEditor t(c.keys, Pace::AllAtOnce);
  t.key(keys::Enter);
  setCursor(t.con(), 24, 2);
  EXPECT_EQ(readLine(t.con(), "", true), c.result);
  EXPECT_EQ(t.device.beeps, c.beeps);
}

using namespace keys;
INSTANTIATE_TEST_SUITE_P(
    Keys, ReadLineEditing,
    ::testing::Values(LineCase{"Empty", {}, ""}, LineCase{"Typed", {'a', 'b', 'c'}, "abc"},
                      LineCase{"ReplaceByDefault", {'a', 'b', 'c', Home, 'X'}, "Xbc"},
                      LineCase{"InsertMode", {'a', 'b', 'c', Home, Ins, 'X', 'Y'}, "XYabc"},
                      LineCase{"MovingEndsInsert", {'a', 'b', Home, Ins, Right, 'X'}, "aX"},
                      LineCase{"Backspace", {'a', 'b', 'c', Backspace}, "ab"},
                      LineCase{"BackspaceInside", {'a', 'b', 'c', Left, Backspace}, "ac"},
                      LineCase{"Del", {'a', 'b', 'c', Home, Del}, "bc"},
                      LineCase{"RightAtEndAddsBlank", {'a', Right, 'b'}, "a b"},
                      LineCase{"WordLeftRight",
                               {'o', 'n', 'e', ' ', 't', 'w', 'o', CtrlLeft, 'T', CtrlLeft,
                                CtrlRight, 'W'},
                               "one TwoW"},
                      LineCase{"CtrlEndCuts", {'a', 'b', 'c', 'd', Left, Left, CtrlEnd}, "ab"},
                      LineCase{"TabToMultipleOfEight", {'a', 'b', Tab, 'c'}, "ab      c"},
                      LineCase{"EscEmpties", {'a', 'b', Esc, 'c'}, "c"},
                      LineCase{"EndAfterHome", {'a', 'b', Home, End, 'c'}, "abc"},
                      LineCase{"ControlCodesIgnored", {ctrl('A'), 'a', Key::ordinary(127)}, "a"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadLine, RefusesPast255WithABeep) {
  TestEditor t({}, Pace::AllAtOnce);
  for (int i = 0; i < 260; ++i) t.key('x');
  t.key(Enter);
  setCursor(t.con(), 5, 1);
  std::string line = readLine(t.con(), "", true);
  EXPECT_EQ(line.size(), 255u);
  EXPECT_EQ(t.device.beeps, 5);
}

// A paste is text: its line breaks are blanks, it never ends the line, and all it cannot
// put in (past 255, a double quote in map text) costs one beep; typed keys after it beep again.
TEST(ReadLine, PastedTextNeverEndsTheLine) {
  TestEditor t({}, Pace::AllAtOnce);
  for (char c : std::string("ab\rc\"d")) t.key(Key::pasted(static_cast<unsigned char>(c)));
  t.key('"');
  t.key(Enter);
  setCursor(t.con(), 24, 2);
  EXPECT_EQ(readLine(t.con(), "", true, LineKind::MapText), "ab cd");
  EXPECT_EQ(t.device.beeps, 2);

  TestEditor full({}, Pace::AllAtOnce);
  for (int i = 0; i < 300; ++i) full.key(Key::pasted('x'));
  full.key('y');
  full.key(Enter);
  setCursor(full.con(), 5, 1);
  EXPECT_EQ(readLine(full.con(), "", true), std::string(255, 'x'));
  EXPECT_EQ(full.device.beeps, 2);
}

TEST(ReadLine, MapTextRefusesTheDoubleQuote) {
  TestEditor t({'a', '"', 'b', Enter}, Pace::AllAtOnce);
  setCursor(t.con(), 24, 2);
  EXPECT_EQ(readLine(t.con(), "", true, LineKind::MapText), "ab");
  EXPECT_EQ(t.device.beeps, 1);
  TestEditor plain({'a', '"', Enter}, Pace::AllAtOnce);
  EXPECT_EQ(readLine(plain.con(), "", true), "a\"");
}

TEST(ReadLine, EchoesAfterThePromptAndStaysOnTheLine) {
  TestEditor t({'h', 'i', Enter}, Pace::AllAtOnce);
  setCursor(t.con(), 23, 2);
  setColour(t.con(), 14);
  EXPECT_EQ(readLine(t.con(), "Name:", true), "hi");
  EXPECT_EQ(t.row(23, 2, 8), "Name:hi");
  EXPECT_EQ(cellAt(t.con(), 23, 7).fg, 14);
  EXPECT_EQ(cursorRow(t.con()), 23);
  EXPECT_EQ(cursorColumn(t.con()), 9);

  TestEditor moved({'a', 'b', 'c', Backspace, Backspace, Enter}, Pace::AllAtOnce);
  setCursor(moved.con(), 10, 1);
  EXPECT_EQ(readLine(moved.con(), "", false), "a");
  EXPECT_EQ(moved.row(10, 1, 3), "a  ");  // the removed characters are blanked
  EXPECT_EQ(cursorRow(moved.con()), 11);
  EXPECT_EQ(cursorColumn(moved.con()), 1);
}

TEST(ReadLine, EnterAtOnceLeavesTheCursor) {
  TestEditor t({Enter}, Pace::AllAtOnce);
  setCursor(t.con(), 24, 30);
  EXPECT_EQ(readLine(t.con(), "", true), "");
  EXPECT_EQ(cursorRow(t.con()), 24);
  EXPECT_EQ(cursorColumn(t.con()), 30);
}

TEST(ReadLine, LongLineOnRow24ScrollsAndKeepsEditing) {
  TestEditor t({}, Pace::AllAtOnce);
  for (int i = 0; i < 100; ++i) t.key(static_cast<char>('a' + i % 26));
  t.key(Home);
  t.key('Z');
  t.key(Enter);
  setCursor(t.con(), 24, 2);
  std::string line = readLine(t.con(), "", true);
  ASSERT_EQ(line.size(), 100u);
  EXPECT_EQ(line[0], 'Z');
  EXPECT_EQ(charAt(t.con(), 23, 2), 'Z');  // the start scrolled up one row
  EXPECT_EQ(charAt(t.con(), 24, 1), static_cast<std::uint8_t>('a' + 79 % 26));
}

// Marks every row so a test can see which rows moved.
void labelRows(TestEditor& t) {
  for (int r = 1; r <= 25; ++r) {
    setCursor(t.con(), r, 1);
    writeText(t.con(), "r" + std::to_string(r));
  }
}

std::string alphabet(std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

TEST(ReadLine, LineOnRow25KeepsItsStartThere) {
  TestEditor t({}, Pace::AllAtOnce);
  labelRows(t);
  t.type(alphabet(100));
  t.key(Home);
  t.key('Z');
  t.key(Enter);
  setCursor(t.con(), 25, 2);
  std::string line = readLine(t.con(), "", true);
  EXPECT_EQ(line, "Z" + alphabet(100).substr(1));
  // Row 25 keeps the first 79 characters; the rest went to row 24 with one scroll,
  // however often the line was echoed again.
  EXPECT_EQ(t.row(25), "r" + line.substr(0, 79));
  EXPECT_EQ(t.row(24, 1, 22), line.substr(79) + " ");
  EXPECT_EQ(t.row(23, 1, 3), "r24");
  EXPECT_EQ(t.con().scrolls, 1);
  EXPECT_EQ(cursorRow(t.con()), 24);
  EXPECT_EQ(cursorColumn(t.con()), 22);
}

TEST(ReadLine, FullLinesOnRows24And25) {
  for (int row : {24, 25}) {
    SCOPED_TRACE(row);
    TestEditor t({}, Pace::AllAtOnce);
    labelRows(t);
    t.type(alphabet(260));
    t.key(Backspace);
    t.key(Enter);
    setCursor(t.con(), row, 2);
    std::string line = readLine(t.con(), "", false);
    ASSERT_EQ(line, alphabet(254));
    EXPECT_EQ(t.device.beeps, 5);
    // 79 + 80 + 80 + 15 characters, then the line end scrolls once more.
    int first = row == 25 ? 25 : 20;
    int next = 21;
    EXPECT_EQ(t.row(first, 2), line.substr(0, 79));
    EXPECT_EQ(t.row(next), line.substr(79, 80));
    EXPECT_EQ(t.row(next + 1), line.substr(159, 80));
    EXPECT_EQ(t.row(next + 2), line.substr(239) + std::string(65, ' '));
    EXPECT_EQ(t.row(24), std::string(80, ' '));
    EXPECT_EQ(cursorRow(t.con()), 24);
    EXPECT_EQ(cursorColumn(t.con()), 1);
  }
}

TEST(ReadLine, StartingInThePendingWrap) {
  // Enter at once: the line end moves one row, as from any pending wrap.
  TestEditor t({Enter}, Pace::AllAtOnce);
  setCursor(t.con(), 10, 80);
  writeText(t.con(), "x");
  EXPECT_EQ(readLine(t.con(), "", false), "");
  EXPECT_EQ(cursorRow(t.con()), 11);
  EXPECT_EQ(cursorColumn(t.con()), 1);

  // Staying on the line leaves the pending wrap of row 25 itself.
  TestEditor stay({Enter}, Pace::AllAtOnce);
  setCursor(stay.con(), 25, 80);
  writeText(stay.con(), "x");
  readLine(stay.con(), "", true);
  setCursorColumn(stay.con(), 5);
  EXPECT_EQ(cursorRow(stay.con()), 25);

  // Typed text starts on the next row, here row 24 after one scroll.
  TestEditor typed({'a', 'b', Enter}, Pace::AllAtOnce);
  labelRows(typed);
  setCursor(typed.con(), 24, 80);
  writeText(typed.con(), "x");
  EXPECT_EQ(readLine(typed.con(), "", true), "ab");
  EXPECT_EQ(typed.row(24, 1, 3), "ab ");
  EXPECT_EQ(typed.row(23, 80, 80), "x");
  EXPECT_EQ(typed.row(25, 1, 3), "r25");
  EXPECT_EQ(typed.con().scrolls, 1);
}

TEST(ReadLine, LineEndingInColumn80OfRow25) {
  TestEditor t({}, Pace::AllAtOnce);
  labelRows(t);
  t.type("abc");
  t.key(Enter);
  setCursor(t.con(), 25, 78);
  EXPECT_EQ(readLine(t.con(), "", false), "abc");
  EXPECT_EQ(t.row(25, 78), "abc");
  EXPECT_EQ(t.con().scrolls, 1);  // one line end from the pending wrap
  EXPECT_EQ(t.row(23, 1, 3), "r24");
  EXPECT_EQ(cursorRow(t.con()), 24);
  EXPECT_EQ(cursorColumn(t.con()), 1);
}

TEST(ReadLine, ShorterLineAcrossRowsEndsInThePendingWrap) {
  // 81 characters from column 1, then one removed: the last one is in column 80, so the
  // line end after Enter goes to the next row only.
  TestEditor t({}, Pace::AllAtOnce);
  t.type(alphabet(81));
  t.key(Backspace);
  t.key(Enter);
  setCursor(t.con(), 5, 1);
  EXPECT_EQ(readLine(t.con(), "", false), alphabet(80));
  EXPECT_EQ(t.row(6, 1, 1), " ");
  EXPECT_EQ(cursorRow(t.con()), 6);
  EXPECT_EQ(cursorColumn(t.con()), 1);
}

}  // namespace
}  // namespace tarvo
