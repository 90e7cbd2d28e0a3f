#pragma once
#include <cstdint>
#include <string>

namespace tarvo {

enum class Rounding {
  HalfEven,  // to the nearest whole number, a half to the even neighbour
  Down,      // towards minus infinity
};

// A typed number made whole. Values outside the 16-bit range stay outside it
// (clamped to +-1,000,000), so every caller's range test refuses them.
std::int32_t numberEntry(const std::string& text, Rounding rounding);

}  // namespace tarvo
