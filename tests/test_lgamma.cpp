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
#include "support/accuracy_check.hpp"
#include "support/fp_test.hpp"
#include "support/mpfr_oracle.hpp"

using kestle_test::call_with_errno;
using kestle_test::describe;
using kestle_test::from_encoding;

namespace {

namespace core = orv_kestle::math;

using kestle_test::inf;
using kestle_test::library_nan;
const long double root_eps = 3.29272253991359623327e-10L;
// The largest argument with a finite result (the largest finite value).
const long double last_finite = 0xb.8d54c8bfffdebf4p+16367L;

using kestle_test::up;
using kestle_test::down;

// ln|Gamma(x)| and the sign of Gamma(x) from MPFR.
kestle_test::exact lgamma_exact(long double x) { return kestle_test::exact_of(kestle_test::mpfr_lgamma_abs, x); }
int gamma_sign(long double x) {
  kestle_test::exact r;
  int sign = 0;
  mpfr_lgamma(r.get(), &sign, kestle_test::exact(x).get(), MPFR_RNDN);
  return sign;
}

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

// The branch limits are held to the tolerance of the catalogue regime that
// holds them: the absolute error where the result passes through zero, the
// error in ulps elsewhere (tests/test_accuracy.cpp sweeps the regimes).
using region = kestle_catalogue::regime;
const region* region_of(long double x) { return kestle_test::regime_of("lgamma", x); }
using kestle_test::error_in;

// Finite results at the edges of the branches, to the tolerance of their
// region, and no report.
TEST(Lgamma, BranchLimits) {
  const long double rows[] = {
      0x1p-16445L,            // -ln z: 16445 ln 2
      down(0x1p-16384L),      // -ln z
      0x1p-16384L,            // -ln z still: 1/z overflows here
      -0x1p-16384L,
      up(0x1p-16384L),        // first argument of ln(1/z - gamma_E)
      -up(0x1p-16384L),
      1e-10L,
      -1e-10L,
      down(root_eps),
      root_eps,               // first of the small-argument rationals
      -root_eps,              // first reflected argument
      up(-root_eps),          // last tiny negative one
      0.5L,                   // shift to 1.5, interval B
      -0.5L,                  // reflection
      1.5L,
      up(1.5L),               // interval C
      2.5L,                   // interval A
      14.5L,                  // interval A after 12 reductions
      down(15.0L),
      15.0L,                  // ln(14!)
      99.5L,                  // last of ln tgamma
      down(100.0L),
      100.0L,                 // scaled Lanczos sum
      1e4928L,
      last_finite,
  };
  for (long double x : rows) {
    SCOPED_TRACE(describe(x));
    const region* reg = region_of(x);
    ASSERT_NE(reg, nullptr);
    const auto got = call_with_errno([&] { return orv_kestle_lgammal(x); });
    EXPECT_LE(std::fabs(error_in(*reg, got.value, lgamma_exact(x))), reg->tolerance)
        << describe(got.value) << " in " << reg->name;
    EXPECT_EQ(got.err, 0);
  }
}

// The sign of Gamma through the core's pointer; the exports pass none.
TEST(Lgamma, SignThroughTheCore) {
  const long double args[] = {0.5L,   1.0L,   2.0L,    3.0L,   20.0L,  150.0L, 1e300L, inf,
                              1e-20L, -1e-20L, -0.5L,  -1.5L,  -2.5L,  -2.25L, -3.5L,
                              -19.5L, -20.5L, -21.5L, -1e6L - 0.5L, -1e18L - 0.75L};
  for (long double x : args) {
    SCOPED_TRACE(describe(x));
    int sign = 7;
    const long double v =
        core::detail::lgamma_imp(x, core::policies::c99_policy(), core::lanczos::lanczos17m64(), &sign);
    EXPECT_EQ(sign, x == inf ? 1 : gamma_sign(x));
    EXPECT_SAME_BITS(v, orv_kestle_lgammal(x));  // same value with or without the sign
  }
  // The pole reports leave it unwritten.
  for (long double x : {0.0L, -0.0L, -4.0L, -inf}) {
    int sign = 7;
    core::detail::lgamma_imp(x, core::policies::c99_policy(), core::lanczos::lanczos17m64(), &sign);
    EXPECT_EQ(sign, 7) << describe(x);
  }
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
