// Pasted text is text: in a line input its line breaks are blanks and it never ends the
// input; where a command or an answer is wanted it is dropped with one beep.
#include <gtest/gtest.h>

#include <thread>

#include "harness.h"
#include "map_text.h"

namespace tarvo::e2e {
namespace {

const char* const RoomQuestion =
    "Enter new Description for the current Room, or just Enter to keep the same:";

using namespace std::chrono_literals;

std::string pasted(std::string_view text) { return "\033[200~" + std::string(text) + "\033[201~"; }

void openTiny(PtySession& s, TempDir& dir) {
  dir.copyFixture("TINY.MAP");
  openMap(s, dir, "TINY.MAP");
}

void startDescription(PtySession& s) {
  s.sendKey("e");
  ASSERT_TRUE(waitForRow(s, 23, RoomQuestion)) << s.dump();
}

TEST(Paste, LineBreaksInALineInputAreBlanks) {
  TempDir dir;
  PtySession s;
  openTiny(s, dir);
  startDescription(s);
  s.send(pasted("Pasted line one\nline two"));
  ASSERT_TRUE(waitForRow(s, 24, "Pasted line one line two")) << s.dump();
  EXPECT_EQ(trimmedRow(s, 23), RoomQuestion) << "the paste must not end the input";
  EXPECT_EQ(s.cursor(), std::make_pair(24, 26));
  s.sendKey("Enter");
  ASSERT_TRUE(waitForIdle(s)) << s.dump();
  EXPECT_EQ(trimmedRow(s, 3, 35, 79), "Pasted line one line two") << s.dump();
  saveMap(s);
  EXPECT_EQ(fileLine(dir.read("TINY.MAP"), 2), "\"Pasted line one line two\",\"N\",2,0,0,0,0,0");
}

TEST(Paste, APasteAtTheMainLoopRunsNoCommand) {
  TempDir dir;
  PtySession s;
  openTiny(s, dir);
  const std::string before = s.screenText();
  const int bellsBefore = s.bells();
  s.send(pasted("ga\nq8"));
  ASSERT_TRUE(s.waitFor([&] { return s.bells() == bellsBefore + 1; })) << s.dump();
  // A key typed after it is a command again.
  s.sendKey("g");
  ASSERT_TRUE(s.waitForText(23, "Enter Room Number: [1 - 2]")) << s.dump();
  s.sendKey("Enter");
  ASSERT_TRUE(waitForIdle(s)) << s.dump();
  EXPECT_EQ(s.screenText(), before);
  EXPECT_EQ(s.bells(), bellsBefore + 1);
}

TEST(Paste, APasteIsNoAnswer) {
  TempDir dir;
  PtySession s;
  openTiny(s, dir);
  s.sendKey("q");
  ASSERT_TRUE(waitForRow(s, 23, "Are you sure you want to quit (y/N)?")) << s.dump();
  s.send(pasted("y"));
  ASSERT_TRUE(s.waitFor([&] { return s.bells() == 1; })) << s.dump();
  EXPECT_TRUE(s.running());
  EXPECT_EQ(trimmedRow(s, 23), "Are you sure you want to quit (y/N)?");
  s.sendKey("y");
  EXPECT_EQ(s.waitExit(), 0);
}

// The terminal pauses in the middle of a paste, even inside its end marker: what follows is
// still pasted text, not keys of their own.
TEST(Paste, PauseInsideThePasteKeepsItWhole) {
  TempDir dir;
  PtySession s;
  openTiny(s, dir);
  startDescription(s);
  s.send("\x1b[200~Quiet");
  ASSERT_TRUE(s.waitForText(24, "Quiet")) << s.dump();
  s.send(" lounge\x1b[20");
  ASSERT_TRUE(s.waitForText(24, "Quiet lounge")) << s.dump();
  std::this_thread::sleep_for(250ms);  // longer than a lone Esc waits (100 ms)
  s.send("1~");
  s.sendKey("Enter");
  ASSERT_TRUE(waitForIdle(s)) << s.dump();
  EXPECT_NE(s.rowText(3).find("Quiet lounge "), std::string::npos) << s.dump();
  EXPECT_EQ(s.screenText().find("1~"), std::string::npos) << s.dump();
}

// A paste far longer than a line may be: the line keeps its 255 characters, the rest is
// refused with one beep, not one per character, and the keys after the paste still count.
TEST(Paste, FarPastTheLimitRingsOnceAndKeepsTheLine) {
  TempDir dir;
  PtySession s;
  openTiny(s, dir);
  startDescription(s);
  // Longer than one read of the terminal takes: the paste goes on across reads.
  std::string text;
  for (int i = 0; i < 3000; ++i) text += static_cast<char>('a' + i % 26);
  int before = s.bells();
  s.send("\x1b[200~" + text + "\x1b[201~");
  ASSERT_TRUE(s.waitFor([&] { return s.bells() > before; })) << s.dump();
  // The echo of so long a line scrolls the screen; the save prompt shows the line was taken.
  s.sendKey("Enter");
  s.sendKey("s");
  ASSERT_TRUE(s.waitForText(23, "Enter name of Map, Q to abort, or Enter for")) << s.dump();
  EXPECT_EQ(s.bells(), before + 1);
  s.sendKey("Enter");
  ASSERT_TRUE(s.waitForText(24, "Save Finished. Press any Key to Continue.")) << s.dump();
  EXPECT_EQ(fileLine(dir.read("TINY.MAP"), 2), "\"" + text.substr(0, 255) + "\",\"N\",2,0,0,0,0,0");
}

// A character code page 437 has no form of is refused like the double quote.
TEST(Typing, ACharacterWithoutACodeIsRefusedWithABeep) {
  TempDir dir;
  PtySession s;
  openTiny(s, dir);
  startDescription(s);
  for (const char* typed : {"\xe2\x82\xac", "\xe2\x80\x94", "\""}) {
    const int bellsBefore = s.bells();
    s.send(typed);
    ASSERT_TRUE(s.waitFor([&] { return s.bells() == bellsBefore + 1; }))
        << "no beep for " << typed << "\n"
        << s.dump();
  }
  s.send("ok");
  ASSERT_TRUE(waitForRow(s, 24, "ok")) << s.dump();
  s.sendKey("Enter");
  ASSERT_TRUE(waitForIdle(s)) << s.dump();
  EXPECT_EQ(trimmedRow(s, 3, 35, 79), "ok");
}

}  // namespace
}  // namespace tarvo::e2e
