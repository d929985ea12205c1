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
int mpfr_lgamma_abs(mpfr_ptr r, mpfr_srcptr x, mpfr_rnd_t rnd) {
  int sign = 0;
  return mpfr_lgamma(r, &sign, x, rnd);
}
kestle_test::exact lgamma_exact(long double x) { return kestle_test::exact_of(mpfr_lgamma_abs, x); }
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

// Accuracy against MPFR, per branch: relative error in ulps, or absolute error
// where the result passes through zero. Tolerances are the largest errors
// measured over 300000 arguments per region and by the accuracy report's
// million per regime, with a small margin; the worst arguments are in
// tests/data/lgamma.txt.
struct region {
  const char* name;
  long double lo, hi;  // magnitudes
  bool log_scale;
  bool negative;
  bool absolute;
  double tolerance;  // ulps, or absolute
};

const region regions[] = {
    {"tiny, (0, sqrt eps)", 0x1p-16445L, root_eps, true, false, false, 0.85},
    {"tiny, (-sqrt eps, 0)", 0x1p-16445L, root_eps, true, true, false, 0.85},
    {"small, [sqrt eps, 0.9)", root_eps, 0.9L, true, false, false, 2.65},
    {"near root 1, [0.9, 1.1)", 0.9L, 1.1L, false, false, true, 1.25e-20},
    {"small, [1.1, 1.9)", 1.1L, 1.9L, false, false, false, 2.3},
    {"near root 2, [1.9, 2.1)", 1.9L, 2.1L, false, false, true, 5.6e-21},
    {"small, [2.1, 3)", 2.1L, 3.0L, false, false, false, 2.15},
    {"small, [3, 15)", 3.0L, 15.0L, false, false, false, 3.6},
    {"ln tgamma, [15, 100)", 15.0L, 100.0L, false, false, false, 1.15},
    {"scaled Lanczos, [100, 1.05e4928)", 100.0L, up(last_finite), true, false, false, 2.3},
    {"reflection, (-2, -sqrt eps]", root_eps, 2.0L, false, true, false, 3.65},
    // Two roots in (-2.9, -2.1), and two in each unit interval below, closer
    // and closer to the integers; next to the poles the terms of the
    // reflection grow like ln(n!), and so does the absolute error.
    {"reflection roots, (-2.9, -2.1]", 2.1L, 2.9L, false, true, true, 2.15e-19},
    {"reflection, (-20, -2]", 2.0L, 20.0L, false, true, true, 6.4e-18},
    {"reflection, (-1e4, -20]", 20.0L, 1e4L, false, true, false, 3.25},
    {"reflection, (-1e18, -1e4]", 1e4L, 1e18L, true, true, false, 2.9},
};

const region* region_of(long double x) {
  const long double a = std::fabs(x);
  for (const region& r : regions) {
    if (r.negative == (x < 0) && a >= r.lo && a < r.hi) return &r;
  }
  return nullptr;
}

double error_in(const region& r, long double got, const kestle_test::exact& v) {
  return r.absolute ? kestle_test::abs_error(got, v) : kestle_test::ulp_error(got, v);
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
  core::detail::lgamma_imp(1e4930L, core::policies::c99_policy(), core::lanczos::lanczos17m64(),
                           static_cast<int*>(nullptr));
  EXPECT_NE(std::fetestexcept(FE_OVERFLOW), 0);
}

TEST(Lgamma, AccuracyPerBranch) {
  for (unsigned k = 0; k < std::size(regions); ++k) {
    const region& r = regions[k];
    kestle_test::sampler s(0x19a33a00u + k);
    kestle_test::error_stats ours, platform, ours_rel;
    for (int i = 0, n = kestle_test::mpfr_samples(20000); i < n; ++i) {
      long double x = r.log_scale ? s.log_uniform(r.lo, r.hi) : s.uniform(r.lo, r.hi);
      if (r.negative) x = -x;
      if (x <= 0 && std::floor(x) == x) continue;  // poles
      const kestle_test::exact v = lgamma_exact(x);
      const long double got = orv_kestle_lgammal(x);
      ours.add(error_in(r, got, v), x);
      platform.add(error_in(r, ::lgammal(x), v), x);
      if (r.absolute) ours_rel.add(kestle_test::ulp_error(got, v), x);
    }
    EXPECT_LE(ours.max_abs, r.tolerance) << r.name << ": " << ours.report();
    std::printf("[ accuracy ] %-32s %s%s\n", r.name, r.absolute ? "(absolute) " : "", ours.report().c_str());
    std::printf("[ platform ] %-32s %s%s\n", r.name, r.absolute ? "(absolute) " : "",
                platform.report().c_str());
    if (r.absolute) std::printf("[ relative ] %-32s %s\n", r.name, ours_rel.report().c_str());
  }
}

TEST(Lgamma, RegressionInputs) {
  const auto inputs = kestle_test::regression_inputs("lgamma");
  EXPECT_FALSE(inputs.empty());
  for (long double x : inputs) {
    const region* r = region_of(x);
    ASSERT_NE(r, nullptr) << describe(x) << " lies in no accuracy region";
    const double e = error_in(*r, orv_kestle_lgammal(x), lgamma_exact(x));
    EXPECT_LE(std::fabs(e), r->tolerance) << describe(x) << " in " << r->name;
  }
}

}  // namespace
