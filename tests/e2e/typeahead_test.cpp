// Keys typed faster than the program reads them are all kept, in order.
#include <gtest/gtest.h>

#include "harness.h"

namespace tarvo::e2e {
namespace {

TEST(Typeahead, TenThousandKeysInOneWriteAllArriveInOrder) {
  TempDir dir;
  dir.copyFixture("TINY.MAP");
  PtySession s;
  s.start({"tiny"}, dir.path());
  ASSERT_TRUE(s.waitForText(2, "Current Room [Room 1]")) << s.dump();

  // North and south in turn, as arrows and as keypad digits: an odd count ends in room 2,
  // and one key lost or out of order ends elsewhere.
  std::string keys;
  const int count = 10001;
  for (int i = 0; i < count; ++i) {
    bool north = i % 2 == 0;
    bool digit = i % 4 >= 2;
    keys += digit ? (north ? "8" : "2") : keyBytes(north ? "Up" : "Down");
  }
  keys += "g";  // a prompt that shows only after every key before it was handled
  s.send(keys);
  ASSERT_TRUE(s.waitForText(23, "Enter Room Number:", 20s)) << s.dump();
  EXPECT_NE(s.rowText(2).find("Current Room [Room 2]"), std::string::npos) << s.dump();
}

}  // namespace
}  // namespace tarvo::e2e
