// tgamma: poles and special values, the limits of each branch, the reports,
// the exception-flag guard, the factorial table and accuracy against MPFR.
#include <gtest/gtest.h>
#include <xmmintrin.h>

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
// The largest argument whose Gamma rounds to a finite value.
const long double last_finite = 0xd.b718c066b352e21p+7L;

// The branch limits are held to the tolerance of the catalogue regime that
// holds them (tests/test_accuracy_mpfr.cpp sweeps the regimes).
using region = kestle_catalogue::regime;
const region* region_of(long double x) { return kestle_test::regime_of("tgamma", x); }

// Finite results at the edges of the branches: accurate to the tolerance of
// their region, and reported only where the result is a denormal.
struct edge {
  long double x;
  int err;
};

// Gamma at 256 bits, then rounded by the oracle.
kestle_test::exact gamma_exact(long double x) { return kestle_test::exact_of(mpfr_gamma, x); }

TEST(Tgamma, BranchLimits) {
  const edge rows[] = {
      {up(0x1p-16384L), 0},       // 1/z finite again, about 2^16384 (1 - 2^-63)
      {down(root_eps), 0},        // last argument of 1/z - gamma_E
      {root_eps, 0},              // first of the Lanczos step
      {1e-10L, 0},
      {0.5L, 0},
      {-0.5L, 0},                 // one shift
      {-1.5L, 0},                 // two shifts
      {down(-1.0L), 0},           // next to the poles, both sides
      {up(-1.0L), 0},
      {up(-20.0L), 0},            // last shifted argument: 20 divisions
      {-19.5L, 0},
      {down(-20.0L), 0},          // first reflected argument
      {-20.5L, 0},
      {down(170.0L), 0},
      {170.0L, 0},                // integer above the table: Lanczos
      {up(170.0L), 0},
      {1755.5L, 0},               // split power, about 8.3e+4931
      {last_finite, 0},           // the result rounds to the largest finite value
  };
  for (const edge& r : rows) {
    SCOPED_TRACE(describe(r.x));
    const region* reg = region_of(r.x);
    ASSERT_NE(reg, nullptr);
    const auto got = call_with_errno([&] { return orv_kestle_tgammal(r.x); });
    EXPECT_TRUE(std::isfinite(got.value)) << describe(got.value);
    const double e = kestle_test::ulp_error(got.value, gamma_exact(r.x));
    EXPECT_LE(std::fabs(e), reg->tolerance) << describe(got.value) << " in " << reg->name;
    EXPECT_STREQ(kestle_test::errno_name(got.err), kestle_test::errno_name(r.err));
  }
  // One step further the result overflows.
  const auto over = call_with_errno([] { return orv_kestle_tgammal(up(last_finite)); });
  EXPECT_SAME_BITS(over.value, inf);
  EXPECT_EQ(over.err, ERANGE);
}

// The smallest reflected results: pi / (z sin(pi z) Gamma(-z)) is at least
// pi/(largest finite) while the product is finite, so the denormal results
// lie in a narrow window next to -1755; they are returned and reported.
// Errors are in the ulp of the result's range, to the reflection's tolerance.
TEST(Tgamma, SmallestResultsOfTheReflection) {
  const double tolerance = region_of(-1000.5L)->tolerance;
  const edge rows[] = {
      {-1754.5L, 0},
      {-1754.995L, 0},
      {-1754.99L, ERANGE},
      {-1755.01L, ERANGE},
  };
  for (const edge& r : rows) {
    SCOPED_TRACE(describe(r.x));
    const auto got = call_with_errno([&] { return orv_kestle_tgammal(r.x); });
    EXPECT_NE(got.value, 0);
    EXPECT_EQ(std::fabs(got.value) < 3.36210314311209350626e-4932L, r.err == ERANGE) << describe(got.value);
    EXPECT_LE(std::fabs(kestle_test::ulp_error(got.value, gamma_exact(r.x))), tolerance);
    EXPECT_STREQ(kestle_test::errno_name(got.err), kestle_test::errno_name(r.err));
  }
}

// 1 to 169 come from the table as (n - 1)! correctly rounded; 170 is not in
// the range of the table lookup and must still be accurate.
TEST(Tgamma, IntegersAreTheRoundedFactorials) {
  for (int n = 1; n <= 169; ++n) {
    SCOPED_TRACE(n);
    kestle_test::exact f;
    mpfr_fac_ui(f.get(), static_cast<unsigned long>(n - 1), MPFR_RNDN);
    const auto got = call_with_errno([&] { return orv_kestle_tgammal(n); });
    EXPECT_SAME_BITS(got.value, kestle_test::correctly_rounded(f));
    EXPECT_EQ(got.err, 0);
  }
  EXPECT_SAME_BITS(orv_kestle_tgammal(169.0L), 2.52607574497319838747e+302L);
  const double e170 = kestle_test::ulp_error(orv_kestle_tgammal(170.0L), gamma_exact(170.0L));
  EXPECT_LE(std::fabs(e170), region_of(170.0L)->tolerance);
}

TEST(Factorials, EveryEntryIsTheFactorialRoundedToNearest) {
  for (unsigned i = 0; i <= 170; ++i) {
    SCOPED_TRACE(i);
    mpfr_t f;
    mpfr_init2(f, 64);  // round once, to nearest with ties to even
    const int inexact = mpfr_fac_ui(f, i, MPFR_RNDN);
    EXPECT_SAME_BITS(core::unchecked_factorial<long double>(i), mpfr_get_ld(f, MPFR_RNDN));
    EXPECT_EQ(inexact == 0, i <= 25);  // 25! is the last that fits in 64 bits
    mpfr_clear(f);
  }
}

}  // namespace
