// hypot: reports, signs, ordering and ties, the cut-off for a negligible
// smaller argument, no final check, accuracy against MPFR.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "orv_kestle_math_c99l.h"
#include "fixtures/fp_test.hpp"

using namespace kestle_test;  // the fixtures: encodings, reports, neighbours

namespace {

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

}  // namespace
