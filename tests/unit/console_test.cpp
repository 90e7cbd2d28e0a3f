#include "screen/console.h"

#include <gtest/gtest.h>

#include "screen/scripted_device.h"

namespace tarvo {
namespace {

TEST(Console, ClearScreenBlanksEveryCell) {
  ScriptedDevice dev;
  Console con;
  con.device = &dev;
  writeText(con, "abc");
  clearScreen(con);
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(charAt(con, r, c), 32);
  EXPECT_EQ(cursorRow(con), 1);
  EXPECT_EQ(cursorColumn(con), 1);
}

}  // namespace
}  // namespace tarvo
