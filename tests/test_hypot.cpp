// hypot: reports, signs, ordering and ties, the cut-off for a negligible
// smaller argument, no final check, accuracy against MPFR.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <limits>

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

TEST(Hypot, SpecialValues) {
  const kestle_test::special_pair rows[] = {
      {3.0L, 4.0L, 5.0L, 0},
      {-3.0L, 4.0L, 5.0L, 0},
      {3.0L, -4.0L, 5.0L, 0},
      {+0.0L, -0.0L, +0.0L, 0},
      {-0.0L, -0.0L, +0.0L, 0},
      {-2.5L, 0.0L, 2.5L, 0},
      {0.0L, -2.5L, 2.5L, 0},
      {max_ld, -0.0L, max_ld, 0},
      {-min_denormal, 0.0L, min_denormal, 0},  // no final check: a denormal is not reported
      {3 * min_denormal, 4 * min_denormal, 5 * min_denormal, 0},
      {std::nextafter(min_normal, 0.0L), 0x1p-16445L, std::nextafter(min_normal, 0.0L), 0},
      {max_ld, max_ld, inf, 0},  // the last product overflows; nothing reports it
      // An infinity wins over a NaN, whichever argument holds it.
      {inf, library_nan, inf, ERANGE},
      {library_nan, -inf, inf, ERANGE},
      {-inf, 1.0L, inf, ERANGE},
      {1.0L, -inf, inf, ERANGE},
      {-inf, inf, inf, ERANGE},
      {library_nan, 1.0L, library_nan, 0},
      {1.0L, -library_nan, library_nan, 0},
      {library_nan, 0.0L, library_nan, 0},
  };
  kestle_test::expect_special_values("hypotl", orv_kestle_hypotl, rows);
}

// The larger magnitude is L whichever argument holds it, and signs never
// matter, so all eight arrangements give the same bits. On a tie the result
// is L sqrt(2).
TEST(Hypot, OrderAndSignsDoNotMatter) {
  kestle_test::sampler s(0x4790701u);
  for (int i = 0; i < 20000; ++i) {
    const long double x = s.log_uniform(1e-4900L, 1e4900L);
    const long double y = (i % 3 == 0) ? x : s.log_uniform(1e-4900L, 1e4900L);
    const long double r = orv_kestle_hypotl(x, y);
    for (long double a : {x, -x}) {
      for (long double b : {y, -y}) {
        ASSERT_SAME_BITS(orv_kestle_hypotl(a, b), r) << describe(x) << ", " << describe(y);
        ASSERT_SAME_BITS(orv_kestle_hypotl(b, a), r) << describe(x) << ", " << describe(y);
      }
    }
  }
  for (long double x : {1.0L, 0.75L, 0x1p-16000L, 1e4000L}) {
    EXPECT_SAME_BITS(orv_kestle_hypotl(x, -x), x * ::sqrtl(2)) << describe(x);
  }
}

// Up to s = L 2^-63 the result is L, returned without arithmetic; above, the
// formula runs and gives L too, but its rounded 1 + r^2 raises the inexact
// flag, which tells the two paths apart.
TEST(Hypot, SmallerArgumentBelowTheCutOffIsDropped) {
  struct row {
    long double x, y;
    bool computed;
  } rows[] = {
      {1.0L, 0x1p-64L, false},
      {1.0L, 0x1p-63L, false},  // the cut-off itself
      {1.0L, std::nextafter(0x1p-63L, 1.0L), true},
      {1.0L, 0x1p-62L, true},
      {-0x1p-63L, 1.0L, false},
      {max_ld, max_ld * 0x1p-63L, false},
      {0x1p-16000L, 0x1p-16062L, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(describe(r.x) + ", " + describe(r.y));
    std::feclearexcept(FE_ALL_EXCEPT);
    const long double got = orv_kestle_hypotl(r.x, r.y);
    const bool inexact = std::fetestexcept(FE_INEXACT) != 0;
    EXPECT_SAME_BITS(got, std::fabs(r.x) > std::fabs(r.y) ? std::fabs(r.x) : std::fabs(r.y));
    EXPECT_EQ(inexact, r.computed);
  }
}

// Accuracy against MPFR. Tolerances are the measured maxima with a small
// margin; raise one only with the argument that justifies it. The platform's
// hypotl is measured on the same arguments and printed.
enum class pairing { ratio, log_ratio, independent };

struct region {
  const char* name;
  long double lo, hi;    // of the larger magnitude
  long double rlo, rhi;  // of the ratio s/L, or of the second magnitude
  pairing how;
  double tolerance;      // ulps
};

// Tolerances: the measured maxima of the accuracy report (10^6 arguments per
// regime: 1.98 for s/L in [2^-32, 1), 1.92 near overflow, 1.14 for denormal
// L), with a small margin.
TEST(Hypot, AccuracyPerRegion) {
  const region regions[] = {
      {"L in [1, 2), s/L in [0, 1]", 1.0L, 2.0L, 0.0L, 1.0L, pairing::ratio, 2.0},
      {"L in [1, 2), s/L in [2^-63, 2^-20]", 1.0L, 2.0L, 0x1p-63L, 0x1p-20L, pairing::log_ratio, 2.0},
      {"both in [1e-4900, 1e4900]", 1e-4900L, 1e4900L, 1e-4900L, 1e4900L, pairing::independent, 1.6},
      {"near overflow, L in [0.4, 0.7] max", 0.4L * max_ld, 0.7L * max_ld, 0.0L, 1.0L, pairing::ratio, 1.95},
      {"both denormal", min_denormal, min_normal, min_denormal, min_normal, pairing::independent, 1.15},
  };
  for (const region& r : regions) {
    kestle_test::sampler s(0x4790000u + static_cast<unsigned>(r.how) * 7 + static_cast<unsigned>(r.rlo * 1000));
    kestle_test::error_stats mine, theirs;
    for (int i = 0, n = kestle_test::mpfr_samples(20000); i < n; ++i) {
      long double x, y;
      switch (r.how) {
        case pairing::ratio:
          x = s.uniform(r.lo, r.hi);
          y = x * s.uniform(r.rlo, r.rhi);
          break;
        case pairing::log_ratio:
          x = s.uniform(r.lo, r.hi);
          y = x * s.log_uniform(r.rlo, r.rhi);
          break;
        default:
          x = s.log_uniform(r.lo, r.hi);
          y = s.log_uniform(r.rlo, r.rhi);
          break;
      }
      if (s.coin()) x = -x;
      const kestle_test::exact v = kestle_test::exact_of(mpfr_hypot, x, y);
      mine.add(kestle_test::ulp_error(orv_kestle_hypotl(x, y), v), x);
      theirs.add(kestle_test::ulp_error(::hypotl(x, y), v), x);
    }
    EXPECT_LE(mine.max_abs, r.tolerance) << r.name << ": " << mine.report();
    std::printf("[ accuracy ] hypot %-36s ours %.3f at x = %La, platform %.3f at x = %La\n", r.name,
                mine.max_abs, mine.worst, theirs.max_abs, theirs.worst);
  }
}

// Pairs found by long searches; the bound is the largest error seen.
TEST(Hypot, RegressionInputs) {
  const auto xs = kestle_test::regression_inputs("hypot");
  ASSERT_FALSE(xs.empty());
  ASSERT_EQ(xs.size() % 2, 0u) << "tests/data/hypot.txt holds pairs";
  kestle_test::error_stats stats;
  for (std::size_t i = 0; i < xs.size(); i += 2) {
    const double e = kestle_test::ulp_error(orv_kestle_hypotl(xs[i], xs[i + 1]),
                                            kestle_test::exact_of(mpfr_hypot, xs[i], xs[i + 1]));
    EXPECT_LE(std::fabs(e), 2.0) << describe(xs[i]) << ", " << describe(xs[i + 1]);
    stats.add(e, xs[i]);
  }
  std::printf("[ accuracy ] hypot regression inputs: %s\n", stats.report().c_str());
}

}  // namespace
