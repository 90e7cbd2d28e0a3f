#include <gtest/gtest.h>

#include "screen/terminal_device.h"

namespace tarvo {
namespace {

TEST(EscDelay, ComesFromEscdelayWithinBounds) {
  struct Case {
    const char* value;  // nullptr: ESCDELAY not set
    int ms;
  } cases[] = {
      {nullptr, 100}, {"", 100},   {"10", 10},     {"250", 250},  {"1000", 1000},
      {"1001", 1000}, {"0", 1},    {"000025", 25}, {"soon", 100}, {"10ms", 100},
      {" 10", 100},   {"-5", 100}, {"+5", 100},    {"2.5", 100},  {"99999999999999999999999", 1000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(escDelayMs(c.value), c.ms) << (c.value ? c.value : "(not set)");
  }
}

}  // namespace
}  // namespace tarvo
