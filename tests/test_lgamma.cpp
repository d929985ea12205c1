// lgamma: poles and special values, exact zeros, the branch limits, the sign
// delivered by the core, the exception-flag guard and accuracy against MPFR
// (absolute error near the roots, relative elsewhere).
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>

#include "math/gamma.hpp"
#include "orv_kestle_math_c99l.h"
#include "fixtures/fp_test.hpp"
#include "support/catalogue.hpp"

using namespace kestle_test;  // the fixtures: encodings, reports, neighbours

namespace {

namespace core = orv_kestle::math;

TEST(Lgamma, PolesAreDomainErrorsWithTheQuietNan) {
  const long double poles[] = {+0.0L, -0.0L, -1.0L, -2.0L, -15.0L, -100.0L, -0x1p63L, -1e4000L, -inf};
  for (long double x : poles) {
    SCOPED_TRACE(describe(x));
    const auto got = call_with_errno([&] { return orv_kestle_lgammal(x); });
    EXPECT_SAME_BITS(got.value, library_nan);
    EXPECT_STREQ(kestle_test::errno_name(got.err), "EDOM");
  }
}

using special = kestle_test::special_value;

TEST(Lgamma, ExactResultsAndReports) {
  const special rows[] = {
      {1.0L, +0.0L, 0},
      {2.0L, +0.0L, 0},
      {3.0L, ::logl(2.0L), 0},                      // one reduction, then r = 0
      {inf, inf, ERANGE},
      {1.05e4928L, inf, ERANGE},                    // (ln zgh - 1)(z - 0.5) overflows
      {1e4930L, inf, ERANGE},
      {1.18973149535723176502e+4932L, inf, ERANGE},
  };
  kestle_test::expect_special_values("lgammal", orv_kestle_lgammal, rows);
  const auto n = call_with_errno([] { return orv_kestle_lgammal(library_nan); });
  EXPECT_TRUE(std::isnan(n.value));
  EXPECT_EQ(n.err, 0);
}

TEST(Lgamma, CallerExceptionFlagsAreRestored) {
  const long double args[] = {0.5L, 2.0L, 50.0L, 1e4930L, 0x1p-16445L, -2.5L, 0.0L, -3.0L, library_nan, inf};
  const int before_sets[] = {0, FE_INEXACT, FE_OVERFLOW | FE_INVALID, FE_ALL_EXCEPT};
  for (long double x : args) {
    for (int set : before_sets) {
      SCOPED_TRACE(describe(x) + " flags before " + std::to_string(set));
      std::feclearexcept(FE_ALL_EXCEPT);
      std::feraiseexcept(set);
      const int before = std::fetestexcept(FE_ALL_EXCEPT);
      ASSERT_EQ(before, set);
      orv_kestle_lgammal(x);
      EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), before);
    }
  }
  // The public template guards too; without a guard the core raises overflow
  // at 1e4930.
  std::feclearexcept(FE_ALL_EXCEPT);
  EXPECT_SAME_BITS(core::lgamma(1e4930L, core::policies::c99_policy()), inf);
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
  // The argument is read from a volatile and the result used: the core is
  // inline, and a compiler that does not model the flags would otherwise fold
  // or drop the overflowing operations.
  volatile long double opaque = 1e4930L;
  const long double x = opaque;
  const long double raw = core::detail::lgamma_imp(x, core::policies::c99_policy(), core::lanczos::lanczos17m64(),
                                                   static_cast<int*>(nullptr));
  EXPECT_SAME_BITS(raw, inf);
  EXPECT_NE(std::fetestexcept(FE_OVERFLOW), 0);
}

}  // namespace

namespace {
// The flag guard leaves MXCSR alone where lgamma calls none of the C
// library's mathematical functions, decided on the encoding: exactly the
// numbers in [1, 3).
TEST(Lgamma, MxcsrIsLeftAloneExactlyOnOneToThree) {
  const struct {
    long double x;
    bool alone;
  } rows[] = {
      {1.0L, true},        {down(1.0L), false},   {1.5L, true},       {2.0L, true},
      {down(3.0L), true},  {3.0L, false},         {up(3.0L), false},  {0.5L, false},
      {-1.5L, false},      {-2.5L, false},        {14.5L, false},     {inf, false},
      {library_nan, false}, {from_encoding(0x3FFF, 0x4000000000000000ull), false},  // unnormal
      {from_encoding(0xBFFF, 0x8000000000000000ull), false},                        // -1
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(describe(r.x));
    EXPECT_EQ(core::detail::lgamma_calls_no_c_library(r.x), r.alone);
  }
}
}  // namespace
