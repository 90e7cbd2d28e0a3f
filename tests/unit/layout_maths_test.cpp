// The layout's exp and log are the maths library's own, loaded when first asked for; the
// stand-ins for a system without it stay within a few units in the last place.
#include "model/layout_maths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace tarvo {
namespace {

// How many doubles lie between a and b (of one sign).
std::int64_t ulpsApart(double a, double b) {
  std::int64_t x, y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x > y ? x - y : y - x;
}

const double ExpArguments[] = {0,    -1e-300, -1e-9, -0.25, -0.5, -1, -2.5, -7,  -20,
                               -100, -700,    -740,  1e-9,  0.3,  1,  10.5, 300, 709};
const double LogArguments[] = {1,   1e-310, 1e-300, 1e-9, 0.1,    0.5, 0.70710678, 1 - 1e-12,
                               1.5, 2,      2.7,    10,   1000.5, 1e9, 1e300,      1.7e308};

TEST(LayoutMaths, AreTheLibrarysOwn) {
  for (double x : ExpArguments) EXPECT_EQ(layoutExp(x), std::exp(x)) << x;
  for (double x : LogArguments) EXPECT_EQ(layoutLog(x), std::log(x)) << x;
  // Ratios as the packing of islands takes them.
  for (int w = 1; w < 60; ++w) {
    for (int h = 1; h < 40; ++h) {
      const double ratio = static_cast<double>(w) / h / 2.5;
      ASSERT_EQ(layoutLog(ratio), std::log(ratio)) << w << "x" << h;
    }
  }
}

TEST(LayoutMaths, StandInsAreCloseToTheLibrary) {
  for (double x : ExpArguments) EXPECT_LE(ulpsApart(fallbackExp(x), std::exp(x)), 4) << x;
  for (double x : LogArguments) EXPECT_LE(ulpsApart(fallbackLog(x), std::log(x)), 4) << x;
  EXPECT_EQ(fallbackExp(-800), 0);
  EXPECT_TRUE(std::isinf(fallbackExp(800)));
  EXPECT_TRUE(std::isinf(fallbackLog(0)) && fallbackLog(0) < 0);
  EXPECT_TRUE(std::isnan(fallbackLog(-1)));
}

}  // namespace
}  // namespace tarvo
