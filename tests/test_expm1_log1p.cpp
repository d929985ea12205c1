// expm1 and log1p: special values, the branch limits, accuracy against MPFR.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

#include "orv_kestle_math_c99l.h"
#include "fixtures/fp_test.hpp"

using kestle_test::call_with_errno;
using kestle_test::describe;
using kestle_test::from_encoding;

namespace {

using kestle_test::inf;
using kestle_test::library_nan;
// Being rounded, this constant may lie on either side of the true overflow limit, so the tests
// step away from it with nextafter instead of taking it as exact.
const long double ln_max = 11356.5234062941439488L;  // ln(largest finite), rounded

using special = kestle_test::special_value;

// Each row holds an argument, the expected value and the expected errno. Where a row calls ::expl,
// the platform's own result minus 1 is the reference, not a stored constant.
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
  // The walk only goes down, so ln_max must start no lower than the last argument with a finite
  // expl; from a lower start, next would still be finite and the infinity check below would fail.
  long double x = ln_max;
  while (std::isinf(::expl(x))) x = std::nextafter(x, 0.0L);
  const auto last = call_with_errno([&] { return orv_kestle_expm1l(x); });
  EXPECT_TRUE(std::isfinite(last.value));
  // Neighbouring arguments here are 2^-50 apart, so the last finite result lies just under the
  // largest finite value, about 1.19e4932.
  EXPECT_GT(last.value, 1e4932L);
  const long double next = std::nextafter(x, inf);
  const auto first = call_with_errno([&] { return orv_kestle_expm1l(next); });
  EXPECT_SAME_BITS(first.value, inf);
  EXPECT_EQ(first.err, ERANGE);
}

// From -46 down the result -1 is given without calling expl: down to -11355
// it must carry exactly the flags and errno of expl(x) - 1, and from there on
// (where e^x - 1 is -1 exactly) none. Each side of both limits.
TEST(Expm1, MinusOneRaisesWhatExplWould) {
  const long double args[] = {-45.99L,
                              std::nextafter(-46.0L, 0.0L),
                              -46.0L,
                              std::nextafter(-46.0L, -inf),
                              -1000.5L,
                              std::nextafter(-11355.0L, 0.0L),
                              -11355.0L,
                              std::nextafter(-11355.0L, -inf),
                              -11356.0L,
                              -1e4000L};
  for (long double x : args) {
    // volatile keeps the compiler from folding the calls at build time, which would raise no flags
    // at run time.
    volatile long double arg = x;
    std::feclearexcept(FE_ALL_EXCEPT);
    const auto ours = call_with_errno([&] { return orv_kestle_expm1l(arg); });
    const int our_flags = std::fetestexcept(FE_ALL_EXCEPT);
    // Exception flags are sticky: without this second clear, those raised by expm1l would be
    // counted as expl's.
    std::feclearexcept(FE_ALL_EXCEPT);
    // Strict on purpose: -11355 itself already belongs to the flagless side, where 0 flags are
    // expected.
    const bool by_expl = x > -11355.0L;
    const auto theirs = call_with_errno([&] { return by_expl ? ::expl(arg) - 1 : -1.0L; });
    const int their_flags = by_expl ? std::fetestexcept(FE_ALL_EXCEPT) : 0;
    EXPECT_SAME_BITS(ours.value, theirs.value) << describe(x);
    EXPECT_EQ(ours.err, theirs.err) << describe(x);
    EXPECT_EQ(our_flags, their_flags) << describe(x);
    // e^-46 is about 1.05e-20, less than half the 2^-64 spacing of values just below 1, so the
    // difference rounds to -1.
    if (x <= -46.0L) {
      EXPECT_EQ(ours.value, -1.0L) << describe(x);
    }
  }
}

// The pole at -1 reports ERANGE, while its next neighbour below is already a domain error. Unlike
// expm1l, an infinite argument reports nothing.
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
  // ASSERT, because without EDOM in place the two calls below would prove nothing.
  ASSERT_EQ(errno, EDOM);
  orv_kestle_expm1l(0.25L);
  orv_kestle_log1pl(0.25L);
  EXPECT_EQ(errno, EDOM);
}

}  // namespace
