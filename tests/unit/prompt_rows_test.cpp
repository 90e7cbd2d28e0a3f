#include "screen/prompt_rows.h"

#include <gtest/gtest.h>

#include "screen/frame_drawing.h"
#include "test_editor.h"
#include "text/number_entry.h"
#include "text/text.h"

namespace tarvo {
namespace {

using testing::Pace;
using testing::TestEditor;

TEST(GetAnswer, YesNoQuestionsGiveTheirDefaults) {
  struct Case {
    Default byDefault;
    Key key;
    Answer answer;
  } cases[] = {
      {Default::No, 'y', Answer::yes()},          {Default::No, 'Y', Answer::yes()},
      {Default::No, 'x', Answer::no()},           {Default::No, keys::Enter, Answer::no()},
      {Default::No, keys::Esc, Answer::no()},     {Default::No, 'q', Answer::no()},
      {Default::Yes, 'n', Answer::no()},          {Default::Yes, 'N', Answer::no()},
      {Default::Yes, keys::Enter, Answer::yes()}, {Default::Yes, 'q', Answer::yes()},
  };
  for (const Case& c : cases) {
    TestEditor t({c.key}, Pace::AllAtOnce);
    const Answer got = getAnswer(t.con(), c.byDefault);
    EXPECT_EQ(got, c.answer) << c.key;
  }
}

TEST(GetAnswer, WithoutADefaultTheKeyItselfAnswersAndQQuits) {
  struct Case {
    Key key;
    Answer answer;
  } cases[] = {
      {'q', Answer::quit()},
      {'Q', Answer::quit()},
      {'s', Answer::key('S')},
      {'3', Answer::key('3')},
      {keys::Enter, Answer::key('\r')},
      {'y', Answer::key('Y')},
  };
  for (const Case& c : cases) {
    TestEditor t({c.key}, Pace::AllAtOnce);
    EXPECT_EQ(getAnswer(t.con()), c.answer) << c.key;
  }
}

// The arrow is the whole answer: no scan code is left to answer the next question unseen.
TEST(GetAnswer, AnArrowIsConsumedWhole) {
  TestEditor t({keys::Left, 'y'}, Pace::AllAtOnce);
  EXPECT_EQ(getAnswer(t.con(), Default::No), Answer::no());
  EXPECT_EQ(getAnswer(t.con(), Default::No), Answer::yes());
  EXPECT_EQ(t.device.keys.size(), 0u);
  TestEditor u({keys::Down}, Pace::AllAtOnce);
  EXPECT_EQ(getAnswer(u.con()), Answer::key('\0'));
  EXPECT_EQ(u.con().heldScanCode, -1);
}

// A paste is no answer: it is dropped with one beep and the key after it answers.
TEST(GetAnswer, APasteIsDroppedWithOneBeep) {
  TestEditor t({Key::pasted('y'), Key::pasted(13), Key::pasted('y'), 'n'}, Pace::AllAtOnce);
  EXPECT_EQ(getAnswer(t.con(), Default::Yes), Answer::no());
  EXPECT_EQ(t.device.beeps, 1);
  EXPECT_EQ(t.device.keys.size(), 0u);
}

TEST(PromptRows, RowsAndColours) {
  TestEditor t;
  showPrompt(t.con(), "Question?");
  EXPECT_EQ(t.row(23, 1, 11), " Question? ");
  EXPECT_EQ(cellAt(t.con(), 23, 2).fg, 14);
  EXPECT_EQ(t.con().fg, 11);
  EXPECT_EQ(cursorColumn(t.con()), 11);

  std::string longMessage(76, 'm');
  showMessage(t.con(), longMessage);
  EXPECT_EQ(charAt(t.con(), 24, 77), 'm');
  clearMessageRow(t.con());
  EXPECT_EQ(charAt(t.con(), 24, 76), ' ');
  EXPECT_EQ(charAt(t.con(), 24, 77), 'm');  // 75 blanks, not 78
  EXPECT_EQ(cursorColumn(t.con()), 77);

  setCursor(t.con(), 17, 1);
  writeText(t.con(), "|");
  setCursor(t.con(), 17, 80);
  writeText(t.con(), "|");
  setCursor(t.con(), 18, 5);
  writeText(t.con(), "menu");
  clearMenuArea(t.con());
  EXPECT_EQ(t.row(17, 1, 1) + t.row(17, 80, 80), "||");
  EXPECT_EQ(t.row(18, 5, 8), "    ");
}

// Clearing rows found blank before writes nothing; whatever reached them since, by any way a
// cell changes, is cleared all the same.
TEST(PromptRows, ClearingAfterEachWayTheRowsChange) {
  const struct {
    const char* what;
    void (*change)(Console&);
  } cases[] = {
      {"text written",
       [](Console& con) {
         setCursor(con, 24, 10);
         writeText(con, "left");
       }},
      {"colours only",
       [](Console& con) {
         setCursor(con, 23, 10);
         setColour(con, 12);
         writeText(con, " ");
       }},
      {"the text window scrolled",
       [](Console& con) {
         // The row that comes in at the bottom is blank in the pen's colours.
         setColour(con, 12);
         setCursor(con, 24, 1);
         writeLine(con, "");
       }},
      {"a screen put back",
       [](Console& con) {
         ScreenImage before = saveScreen(con);
         setCursor(con, 24, 3);
         writeText(con, "kept");
         ScreenImage written = saveScreen(con);
         restoreScreen(con, before);
         clearPromptRows(con);
         restoreScreen(con, written);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestEditor t;
    clearPromptRows(t.con());
    clearPromptRows(t.con());
    c.change(t.con());
    setColour(t.con(), 11);
    clearPromptRows(t.con());
    for (int row : {23, 24}) {
      EXPECT_EQ(t.row(row, 2, 76), std::string(75, ' '));
      for (int col = 2; col <= 76; ++col) EXPECT_EQ(cellAt(t.con(), row, col).fg, 14);
    }
    EXPECT_EQ(t.con().fg, 14);
    EXPECT_EQ(cursorRow(t.con()), 24);
    EXPECT_EQ(cursorColumn(t.con()), 77);
  }
}

TEST(PromptRows, LongTextsStayOnTheirRow) {
  TestEditor t;
  setCursor(t.con(), 1, 1);
  writeText(t.con(), "top");
  showPrompt(t.con(), "Unable to load " + std::string(300, 'n'));
  showMessage(t.con(), std::string(200, 'm'));
  EXPECT_EQ(t.row(1, 1, 3), "top");
  EXPECT_EQ(t.row(23, 79, 80), "n ");
  EXPECT_EQ(t.row(24, 79, 80), "m ");
  EXPECT_EQ(t.row(25, 1, 3), "   ");
}

TEST(PromptRows, TrimAndNumberText) {
  EXPECT_EQ(trim("  a b  "), "a b");
  EXPECT_EQ(trim("   "), "");
  EXPECT_EQ(trim("\tx "), "\tx");
  EXPECT_EQ(numberText(0), " 0");
  EXPECT_EQ(numberText(5), " 5");
  EXPECT_EQ(numberText(-12), "-12");
  EXPECT_EQ(trim(numberText(0)), "0");
}

TEST(PromptRows, WriteCentredStartColumns) {
  const int expected[][2] = {{0, 40}, {1, 40}, {2, 39}, {3, 38}, {4, 38},  {5, 38},
                             {6, 37}, {7, 36}, {8, 36}, {9, 36}, {10, 35}, {74, 3},
                             {75, 2}, {76, 2}, {77, 2}, {78, 1}};
  for (const auto& [length, column] : expected) {
    TestEditor t;
    setCursor(t.con(), 10, 70);
    writeCentred(t.con(), 0, std::string(static_cast<std::size_t>(length), 'c'), false, false);
    if (length > 0) {
      EXPECT_EQ(charAt(t.con(), 10, column), 'c') << length;
      EXPECT_EQ(charAt(t.con(), 10, column - 1), column > 1 ? ' ' : 'c') << length;
    }
  }
  TestEditor t;
  writeCentred(t.con(), 10, "abcd", true, false);
  EXPECT_EQ(t.row(10, 37, 42), " abcd ");
  writeCentred(t.con(), 12, "x", false, true);
  EXPECT_EQ(cursorRow(t.con()), 13);
  EXPECT_EQ(cursorColumn(t.con()), 1);
}

TEST(PromptRows, WriteCentredOfAnOverlongTextStaysOnItsRow) {
  for (int row : {1, 24, 25}) {
    SCOPED_TRACE(row);
    TestEditor t;
    setColour(t.con(), 11);
    drawBox(t.con(), 1, 1, 25, 80, 2);
    writeCentred(t.con(), row, std::string(300, 'x'), true, false);
    EXPECT_EQ(t.row(row, 2, 78), " " + std::string(76, 'x'));
    EXPECT_EQ(t.row(row, 79, 79), row == 1 || row == 25 ? "\xCD" : " ");
    EXPECT_EQ(charAt(t.con(), row, 1), row == 1 ? 201 : row == 25 ? 200 : 186);
    EXPECT_EQ(charAt(t.con(), row, 80), row == 1 ? 187 : row == 25 ? 188 : 186);
    EXPECT_EQ(t.con().scrolls, 0);
    EXPECT_EQ(charAt(t.con(), row == 1 ? 2 : row - 1, 40), ' ');  // nothing wrapped
  }
  TestEditor empty;
  setCursor(empty.con(), 5, 70);
  writeCentred(empty.con(), 0, "", false, true);
  EXPECT_EQ(empty.row(5), std::string(80, ' '));
  EXPECT_EQ(cursorRow(empty.con()), 6);
  EXPECT_EQ(cursorColumn(empty.con()), 1);
}

TEST(NumberEntry, ReadsTheNumberAtTheStart) {
  struct Case {
    const char* text;
    int halfEven, down;
  } cases[] = {
      {"12", 12, 12},
      {"  30 ", 30, 30},
      {"\t\n7", 7, 7},
      {"2.5", 2, 2},
      {"3.5", 4, 3},
      {"2.7", 3, 2},
      {"-0.5", 0, -1},
      {"-2.5", -2, -3},
      {"+4", 4, 4},
      {"", 0, 0},
      {"abc", 0, 0},
      {"12abc", 12, 12},
      {"1 2", 12, 12},
      {".5", 0, 0},
      {"1.5.5", 2, 1},
      {"&H1F", 31, 31},
      {"&o17", 15, 15},
      {"&Hzz", 0, 0},
      {"&", 0, 0},
      {"- 3", -3, -3},
      {"32767", 32767, 32767},
      {"-32768", -32768, -32768},
      {"000000000000000000000000000000000000000000000012", 12, 12},
      {"-0.00000000000000000000000000000000000000000000001", 0, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(numberEntry(c.text, Rounding::HalfEven), c.halfEven) << c.text;
    EXPECT_EQ(numberEntry(c.text, Rounding::Down), c.down) << c.text;
  }
}

TEST(NumberEntry, OutOfSixteenBitsStaysOutOfRange) {
  for (const char* text : {"32768", "70000", "99999999999999999999", "&HFFFFFFFF"}) {
    EXPECT_GT(numberEntry(text, Rounding::HalfEven), 32767) << text;
  }
  EXPECT_LT(numberEntry("-32769", Rounding::Down), -32768);
  EXPECT_LT(numberEntry("-32768.5", Rounding::Down), -32768);
}

}  // namespace
}  // namespace tarvo
