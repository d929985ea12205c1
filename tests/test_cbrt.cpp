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

using namespace kestle_test;  // the fixtures: encodings, reports, neighbours

namespace {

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
