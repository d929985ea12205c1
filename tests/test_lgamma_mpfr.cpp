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
#include "fixtures/accuracy_check.hpp"
#include "fixtures/fp_test.hpp"
#include "support/catalogue.hpp"
#include "support/mpfr_oracle.hpp"

using namespace kestle_test;  // the fixtures: encodings, reports, neighbours

namespace {

namespace core = orv_kestle::math;

constexpr long double root_eps = kestle_catalogue::limits::root_eps;
// The largest argument with a finite result (the largest finite value).
const long double last_finite = 0xb.8d54c8bfffdebf4p+16367L;

// The branch limits are held to the tolerance of the catalogue regime that
// holds them: the absolute error where the result passes through zero, the
// error in ulps elsewhere (tests/test_accuracy_mpfr.cpp sweeps the regimes).
using region = kestle_catalogue::regime;
const region* region_of(long double x) { return kestle_test::regime_of("lgamma", x); }

// ln|Gamma(x)| and the sign of Gamma(x) from MPFR.
kestle_test::exact lgamma_exact(long double x) { return kestle_test::exact_of(kestle_test::mpfr_lgamma_abs, x); }

int gamma_sign(long double x) {
  kestle_test::exact r;
  int sign = 0;
  mpfr_lgamma(r.get(), &sign, kestle_test::exact(x).get(), MPFR_RNDN);
  return sign;
}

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

}  // namespace
