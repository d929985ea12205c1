// expm1 and log1p: special values, the branch limits, accuracy against MPFR.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "orv_kestle_math_c99l.h"
#include "support/fp_test.hpp"
#include "support/mpfr_oracle.hpp"

using kestle_test::call_with_errno;
using kestle_test::describe;
using kestle_test::from_encoding;

namespace {

using kestle_test::inf;
using kestle_test::library_nan;
const long double ln_max = 11356.5234062941439488L;  // ln(largest finite), rounded

using special = kestle_test::special_value;

TEST(Expm1, SpecialValues) {
  const long double below_ln_max = std::nextafter(ln_max, 0.0L);
  const long double above_half = std::nextafter(0.5L, 1.0L);
  const special rows[] = {
      {+0.0L, +0.0L, 0},
      {-0.0L, -0.0L, 0},
      {0x1p-16445L, 0x1p-16445L, ERANGE},    // denormal argument, returned, reported
      {-0x1p-16445L, -0x1p-16445L, ERANGE},
      {0x1p-64L, 0x1p-64L, 0},                // below 2^-63: x itself
      {-0x1.fffffffffffffffep-64L, -0x1.fffffffffffffffep-64L, 0},
      {above_half, ::expl(above_half) - 1, 0},  // beyond 0.5: expl
      {11356.0L, ::expl(11356.0L) - 1, 0},      // e^11356 is finite
      {below_ln_max, ::expl(below_ln_max) - 1, 0},
      {11357.0L, inf, ERANGE},
      {inf, inf, ERANGE},
      {-11356.0L, -1.0L, 0},
      {-1e4000L, -1.0L, 0},
      {-inf, -1.0L, 0},
      {library_nan, library_nan, 0},
  };
  kestle_test::expect_special_values("expm1l", orv_kestle_expm1l, rows);
}

TEST(Expm1, OverflowStartsWhereExplOverflows) {
  long double x = ln_max;
  while (std::isinf(::expl(x))) x = std::nextafter(x, 0.0L);
  const auto last = call_with_errno([&] { return orv_kestle_expm1l(x); });
  EXPECT_TRUE(std::isfinite(last.value));
  EXPECT_GT(last.value, 1e4932L);
  const long double next = std::nextafter(x, inf);
  const auto first = call_with_errno([&] { return orv_kestle_expm1l(next); });
  EXPECT_SAME_BITS(first.value, inf);
  EXPECT_EQ(first.err, ERANGE);
}

TEST(Log1p, SpecialValues) {
  const special rows[] = {
      {-1.0L, -inf, ERANGE},
      {std::nextafter(-1.0L, -2.0L), library_nan, EDOM},
      {-inf, library_nan, EDOM},
      {-2.0L, library_nan, EDOM},
      {+0.0L, +0.0L, 0},
      {-0.0L, -0.0L, 0},
      {inf, inf, 0},
      {library_nan, library_nan, 0},
  };
  kestle_test::expect_special_values("log1pl", orv_kestle_log1pl, rows);
}

TEST(Errno, ASuccessfulCallLeavesAnEarlierReport) {
  errno = 0;
  orv_kestle_log1pl(-2.0L);
  ASSERT_EQ(errno, EDOM);
  orv_kestle_expm1l(0.25L);
  orv_kestle_log1pl(0.25L);
  EXPECT_EQ(errno, EDOM);
}

// Accuracy against MPFR. Tolerances are the maxima measured by the accuracy
// report (a million arguments per branch) with a small margin; the worst
// arguments are in tests/data/expm1.txt and log1p.txt. Raise one only with the
// argument that justifies it.
struct region {
  const char* name;
  long double lo, hi;
  bool log_scale;
  bool negate;
  double tolerance;  // ulps
};

void sweep(long double (*ours)(long double) noexcept, kestle_test::mpfr_unary oracle, const region& r,
           int samples) {
  kestle_test::sampler s(0x5eed0000u + static_cast<unsigned>(r.lo * 1000));
  kestle_test::error_stats stats;
  for (int i = 0; i < samples; ++i) {
    long double x = r.log_scale ? s.log_uniform(r.lo, r.hi) : s.uniform(r.lo, r.hi);
    if (r.negate) x = -x;
    stats.add(kestle_test::ulp_error(ours(x), kestle_test::exact_of(oracle, x)), x);
  }
  EXPECT_LE(stats.max_abs, r.tolerance) << r.name << ": " << stats.report();
  std::printf("[ accuracy ] %-28s %s\n", r.name, stats.report().c_str());
}

const region expm1_regions[] = {
    {"rational, (0, 0.5]", 0x1p-63L, 0.5L, true, false, 1.55},
    {"rational, [-0.5, 0)", 0x1p-63L, 0.5L, true, true, 2.15},
    {"expl, (0.5, 11356.5]", 0.5L, 11356.5L, true, false, 2.1},
    {"expl, (-11356, -0.5)", 0.5L, 50.0L, true, true, 1.7},
};

const region log1p_regions[] = {
    {"(-1, 0)", 0x1p-64L, 1.0L, true, true, 2.45},
    {"(0, 1e4000)", 0x1p-64L, 1e4000L, true, false, 2.25},
};

// The tolerance of the region that holds x; outside them (the tails, where
// the result is x or -1) a result must be within one ulp.
template <std::size_t N>
double tolerance_at(const region (&regions)[N], long double x) {
  for (const region& r : regions) {
    const long double a = r.negate ? -x : x;
    if (a >= r.lo && a <= r.hi) return r.tolerance;
  }
  return 1.0;
}

TEST(Expm1, AccuracyPerBranch) {
  for (const region& r : expm1_regions) sweep(orv_kestle_expm1l, mpfr_expm1, r, kestle_test::mpfr_samples(20000));
}

TEST(Log1p, Accuracy) {
  for (const region& r : log1p_regions) sweep(orv_kestle_log1pl, mpfr_log1p, r, kestle_test::mpfr_samples(20000));
}

// Hard cases found by the accuracy report (tools/accuracy), held to the
// tolerance of their branch.
TEST(Expm1, RegressionInputs) {
  for (long double x : kestle_test::regression_inputs("expm1")) {
    const double e = kestle_test::ulp_error(orv_kestle_expm1l(x), kestle_test::exact_of(mpfr_expm1, x));
    EXPECT_LE(std::fabs(e), tolerance_at(expm1_regions, x)) << describe(x);
  }
}

TEST(Log1p, RegressionInputs) {
  for (long double x : kestle_test::regression_inputs("log1p")) {
    const double e = kestle_test::ulp_error(orv_kestle_log1pl(x), kestle_test::exact_of(mpfr_log1p, x));
    EXPECT_LE(std::fabs(e), tolerance_at(log1p_regions, x)) << describe(x);
  }
}

}  // namespace
