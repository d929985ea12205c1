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
#include "support/fp_test.hpp"
#include "support/mpfr_oracle.hpp"

using kestle_test::call_with_errno;
using kestle_test::describe;
using kestle_test::from_encoding;

namespace {

using kestle_test::inf;
using kestle_test::max_ld;
using kestle_test::min_normal;
using kestle_test::min_denormal;
using kestle_test::library_nan;

using kestle_test::down;

// The largest error seen for any argument in long searches (rounding of the
// last Halley ratio and product).
constexpr double bound = 3.45;

double cbrt_error(long double x) {
  return kestle_test::ulp_error(orv_kestle_cbrtl(x), kestle_test::exact_of(mpfr_cbrt, x));
}

TEST(Cbrt, SpecialValuesAndExactCubes) {
  const kestle_test::special_value rows[] = {
      {+0.0L, +0.0L, 0},
      {-0.0L, +0.0L, 0},  // the sign of a zero is not carried
      {inf, library_nan, EDOM},
      {-inf, library_nan, EDOM},
      {library_nan, library_nan, EDOM},
      {-library_nan, library_nan, EDOM},
      // Every operation rounds to 64 bits: the last ratio of 1 and of 8 ends
      // one unit below the root, 27 and 343 come out exact.
      {1.0L, 1 - 0x1p-64L, 0},
      {8.0L, 2 - 0x1p-63L, 0},
      {27.0L, 3.0L, 0},
      {343.0L, 7.0L, 0},
      {-343.0L, -7.0L, 0},
  };
  kestle_test::expect_special_values("cbrtl", orv_kestle_cbrtl, rows);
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

// A pseudo-denormal (exponent field 0, integer bit set) has the value of the
// same significand under an exponent field of 1, and its root is that
// number's root, sign included; an unnormal is no number and reports a
// domain error.
TEST(Cbrt, EncodingsOutsideTheNormalRange) {
  struct row {
    std::uint16_t sign_exponent;
    std::uint64_t significand;
  } pseudo_denormals[] = {
      {0x0000, 0x8000000000000000ull}, {0x0000, 0xC90FDAA22168C235ull},
      {0x0000, 0xFFFFFFFFFFFFFFFFull}, {0x8000, 0xA000000000000001ull},
  };
  for (const row& r : pseudo_denormals) {
    const long double x = from_encoding(r.sign_exponent, r.significand);
    const long double same_value = from_encoding(static_cast<std::uint16_t>(r.sign_exponent | 1), r.significand);
    SCOPED_TRACE(describe(x));
    const auto got = call_with_errno([&] { return orv_kestle_cbrtl(x); });
    EXPECT_SAME_BITS(got.value, orv_kestle_cbrtl(same_value));
    EXPECT_EQ(got.err, 0);
  }
  for (const row& r : {row{0x3FFF, 0x4000000000000000ull}, row{0x8001, 0x7FFFFFFFFFFFFFFFull}}) {
    const long double x = from_encoding(r.sign_exponent, r.significand);
    SCOPED_TRACE(describe(x));
    const auto got = call_with_errno([&] { return orv_kestle_cbrtl(x); });
    EXPECT_SAME_BITS(got.value, library_nan);
    EXPECT_EQ(got.err, EDOM);
  }
}

TEST(Cbrt, IsExactlyOdd) {
  kestle_test::sampler s(0xcb27001u);
  std::vector<long double> xs = {min_denormal, down(min_normal), min_normal, 0.5L, 1.0L, 8.0L, max_ld,
                                 0x1p+16380L, down(0x1p+16380L)};
  for (int i = 0; i < 20000; ++i) xs.push_back(s.log_uniform(min_denormal, max_ld));
  for (long double x : xs) {
    ASSERT_SAME_BITS(orv_kestle_cbrtl(-x), -orv_kestle_cbrtl(x)) << describe(x);
  }
}

}  // namespace
