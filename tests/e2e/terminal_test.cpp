// The real terminal under stress: pastes, stray bytes, signals and a terminal that goes away.
#include <gtest/gtest.h>

#include <thread>

#include "harness.h"
#include "map_text.h"

namespace tarvo::e2e {
namespace {

const char* const DescriptionQuestion =
    "Enter new Description for the current Room, or just Enter to keep the same:";

void openTiny(PtySession& s, const TempDir& dir) {
  dir.write("TINY.MAP", mapText("Tiny Inn", 2, {{1, {"Front desk", {2, 0, 0, 0, 0, 0}}},
                                                {2, {"Hallway", {0, 1, 0, 0, 0, 0}}}}));
  openMap(s, dir, "tiny");
}

void startDescription(PtySession& s) {
  s.sendKey("e");
  ASSERT_TRUE(s.waitForText(23, DescriptionQuestion)) << s.dump();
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
  std::this_thread::sleep_for(100ms);  // longer than a lone Esc waits
  s.send("1~");
  s.sendKey("Enter");
  ASSERT_TRUE(waitForIdle(s)) << s.dump();
  EXPECT_NE(s.rowText(3).find("Quiet lounge "), std::string::npos) << s.dump();
  EXPECT_EQ(s.screenText().find("1~"), std::string::npos) << s.dump();
}

}  // namespace
}  // namespace tarvo::e2e
