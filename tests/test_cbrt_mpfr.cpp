// cbrt: reports, signs and zeros, exact cubes, exponent edge cases, the
// denormal range, accuracy against MPFR.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "orv_kestle_math_c99l.h"
#include "fixtures/fp_test.hpp"
#include "support/mpfr_oracle.hpp"

using namespace kestle_test;  // the fixtures: encodings, reports, neighbours

namespace {

// The largest error seen for any argument in long searches (rounding of the
// last Halley ratio and product).
constexpr double bound = 3.45;

double cbrt_error(long double x) {
  return kestle_test::ulp_error(orv_kestle_cbrtl(x), kestle_test::exact_of(mpfr_cbrt, x));
}

// Each way of dividing the exponent by three and of scaling by 2^q, and both
// iterations: the result is within the accuracy bound, normal and finite, and
// errno is untouched (no finite argument reports anything).
TEST(Cbrt, ExponentEdgeCases) {
  struct row {
    const char* what;
    long double x;
  } rows[] = {
      {"e = 0, q = 0, r = 0", 0.75L},
      {"e = 0, smallest g", 0.5L},
      {"e = -3: q = -1, r = 0", 0x1p-4L},
      {"e = -4: q = -1, r = -1", 0x1p-5L},
      {"e = -5: q = -1, r = -2", 0x1.8p-6L},
      {"e = 2: q = 0, r = 2", 3.0L},
      {"q = 63, the largest shift", 0x1.8p+189L},
      {"q = 64, ldexpl", 0x1.8p+192L},
      {"q = -63, the largest divisor", 0x1.8p-190L},
      {"q = -64, ldexpl", 0x1.8p-193L},
      {"e = 16380, Halley with the cube", down(0x1p+16380L)},
      {"e = 16381, the iteration without a cube", 0x1p+16380L},
      {"e = 16383", 0x1.fffffffffffffffep+16382L},
      {"largest finite, e = 16384", max_ld},
      {"smallest normal", min_normal},
      {"largest denormal", down(min_normal)},
      {"denormal, e = -16400", 0x1.8p-16401L},
      {"smallest denormal, e = -16444", min_denormal},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.what) + " " + describe(r.x));
    const auto got = call_with_errno([&] { return orv_kestle_cbrtl(r.x); });
    EXPECT_EQ(got.err, 0);
    EXPECT_TRUE(std::isnormal(got.value)) << describe(got.value);
    EXPECT_LE(std::fabs(cbrt_error(r.x)), bound);
  }
}

// The root of a denormal is as accurate as that of a normal number: the
// argument is scaled by 2^192 first. Without that the smallest denormal came
// out about 1.2e-6 too large.
TEST(Cbrt, DenormalArgumentsAreAccurate) {
  for (long double x : {min_denormal, 2 * min_denormal, 3 * min_denormal, 0x1p-16400L, down(min_normal)}) {
    EXPECT_LE(std::fabs(cbrt_error(x)), bound) << describe(x);
  }
}

}  // namespace
