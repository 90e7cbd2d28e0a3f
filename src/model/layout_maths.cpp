#include "model/layout_maths.h"

#include <dlfcn.h>

#include <bit>
#include <cstdint>
#include <limits>

namespace tarvo {
namespace {

using Function = double (*)(double);

struct Maths {
  Function exp = fallbackExp;
  Function log = fallbackLog;
};

const Maths& maths() {
  // Loaded once, whichever thread asks first.
  static const Maths loaded = [] {
    Maths m;
    void* library = ::dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!library) return m;
    void* exp = ::dlsym(library, "exp");
    void* log = ::dlsym(library, "log");
    if (exp && log) {
      m.exp = reinterpret_cast<Function>(exp);
      m.log = reinterpret_cast<Function>(log);
    }
    return m;
  }();
  return loaded;
}

constexpr double Ln2Hi = 6.93147180369123816490e-01;
constexpr double Ln2Lo = 1.90821492927058770002e-10;
constexpr double Ln2 = 0.69314718055994530942;

// 2 to the n, for n from -1022 to 1023.
double powerOfTwo(int n) {
  return std::bit_cast<double>(static_cast<std::uint64_t>(n + 1023) << 52);
}

}  // namespace

double layoutExp(double x) { return maths().exp(x); }
double layoutLog(double x) { return maths().log(x); }

double fallbackExp(double x) {
  if (x != x) return x;
  if (x > 709.78) return std::numeric_limits<double>::infinity();
  if (x < -745.2) return 0;
  // x = n ln 2 + r with |r| <= ln 2 / 2; e^r from its series.
  const int n = static_cast<int>(x / Ln2 + (x < 0 ? -0.5 : 0.5));
  const double r = (x - n * Ln2Hi) - n * Ln2Lo;
  double term = 1, sum = 1;
  for (int k = 1; k <= 17; ++k) {
    term *= r / k;
    sum += term;
  }
  // Split so that neither factor leaves the normal range.
  const int half = n / 2;
  return sum * powerOfTwo(half) * powerOfTwo(n - half);
}

double fallbackLog(double x) {
  if (x != x || x < 0) return std::numeric_limits<double>::quiet_NaN();
  if (x == 0) return -std::numeric_limits<double>::infinity();
  if (x == std::numeric_limits<double>::infinity()) return x;
  int shift = 0;
  if (x < std::numeric_limits<double>::min()) {
    x *= 18014398509481984.0;  // 2^54
    shift = -54;
  }
  // x = m 2^e with m in [sqrt(1/2), sqrt(2)); log m = 2 atanh((m - 1) / (m + 1)).
  const auto bits = std::bit_cast<std::uint64_t>(x);
  int e = static_cast<int>((bits >> 52) & 0x7ff) - 1023 + shift;
  double m = std::bit_cast<double>((bits & 0x000fffffffffffffull) | 0x3ff0000000000000ull);
  if (m > 1.4142135623730951) {
    m /= 2;
    ++e;
  }
  const double s = (m - 1) / (m + 1), s2 = s * s;
  double power = s, sum = 0;
  for (int k = 1; k <= 31; k += 2) {
    sum += power / k;
    power *= s2;
  }
  return (e * Ln2Hi + 2 * sum) + e * Ln2Lo;
}

}  // namespace tarvo
