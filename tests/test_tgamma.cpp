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
#include "fixtures/fp_test.hpp"
#include "support/catalogue.hpp"

using namespace kestle_test;  // the fixtures: encodings, reports, neighbours

namespace {

namespace core = orv_kestle::math;

using special = kestle_test::special_value;

TEST(Tgamma, PolesAreDomainErrorsWithTheQuietNan) {
  const long double poles[] = {+0.0L, -0.0L, -1.0L, -2.0L, -19.0L, -20.0L, -21.0L,
                               -170.0L, -1e18L, -0x1p63L, -0x1p64L, -1e4000L, -inf};
  for (long double x : poles) {
    SCOPED_TRACE(describe(x));
    const auto got = call_with_errno([&] { return orv_kestle_tgammal(x); });
    EXPECT_SAME_BITS(got.value, library_nan);
    EXPECT_STREQ(kestle_test::errno_name(got.err), "EDOM");
  }
}

// Results that are not ordinary finite numbers, and the reports that go with
// them.
TEST(Tgamma, SpecialResultsAndReports) {
  const special rows[] = {
      {inf, inf, ERANGE},
      {1756.0L, inf, ERANGE},             // past the overflow of Gamma at 1755.548...
      {1e4000L, inf, ERANGE},             // half the power already overflows
      {0x1p-16445L, inf, ERANGE},         // tiny branch: below 2^-16384, 1/z overflows
      {0x1p-16384L, inf, ERANGE},         // at 2^-16384 itself 1/z is 2^16384: inf, final check
      {-0x1p-16400L, -inf, ERANGE},       // shifted: 1/z overflows to -inf
      {-2000.5L, +0.0L, ERANGE},          // Gamma(2000.5) overflows inside the reflection
      {-1756.5L, +0.0L, ERANGE},
      {-1754.6L, +0.0L, ERANGE},          // the product overflows, though Gamma is about -1.9e-4932
      {-1e10L - 0.5L, +0.0L, ERANGE},
  };
  kestle_test::expect_special_values("tgammal", orv_kestle_tgammal, rows);
  const auto n = call_with_errno([] { return orv_kestle_tgammal(library_nan); });
  EXPECT_TRUE(std::isnan(n.value));
  EXPECT_EQ(n.err, 0);
}

TEST(Tgamma, SignAlternatesAcrossMinusTwenty) {
  EXPECT_GT(orv_kestle_tgammal(-19.5L), 0);   // (-20, -19): positive
  EXPECT_LT(orv_kestle_tgammal(-20.5L), 0);   // (-21, -20): negative
  EXPECT_GT(orv_kestle_tgammal(-21.5L), 0);
  EXPECT_LT(orv_kestle_tgammal(-18.5L), 0);
}

// The guard: the caller's flags come back exactly, whatever the core raised.
int all_flags() { return std::fetestexcept(FE_ALL_EXCEPT); }

TEST(Tgamma, CallerExceptionFlagsAreRestored) {
  const long double args[] = {0.5L, 10.0L, 1756.0L, -2000.5L, -1754.99L, 0x1p-16445L,
                              0.0L, -3.0L, library_nan, inf, -inf};
  const int before_sets[] = {0, FE_INEXACT, FE_OVERFLOW | FE_INVALID, FE_DIVBYZERO | FE_UNDERFLOW,
                             FE_ALL_EXCEPT};
  for (long double x : args) {
    for (int set : before_sets) {
      SCOPED_TRACE(describe(x) + " flags before " + std::to_string(set));
      std::feclearexcept(FE_ALL_EXCEPT);
      std::feraiseexcept(set);
      const int before = all_flags();
      ASSERT_EQ(before, set);
      orv_kestle_tgammal(x);
      EXPECT_EQ(all_flags(), before);
    }
  }
}

TEST(Tgamma, AnOverflowInsideDoesNotLeakButErrnoStays) {
  // Without the guard the core raises overflow here: 1/z overflows. The
  // argument is read from a volatile: the core is inline, and a compiler that
  // does not model the flags would fold 1/z at compile time.
  volatile long double opaque = 0x1p-16445L;
  const long double x = opaque;
  std::feclearexcept(FE_ALL_EXCEPT);
  const long double raw =
      core::detail::gamma_imp(x, core::policies::c99_policy(), core::lanczos::lanczos17m64());
  EXPECT_SAME_BITS(raw, inf);
  EXPECT_NE(std::fetestexcept(FE_OVERFLOW), 0);

  std::feclearexcept(FE_ALL_EXCEPT);
  std::feraiseexcept(FE_INEXACT);
  const auto got = call_with_errno([&] { return orv_kestle_tgammal(x); });
  EXPECT_SAME_BITS(got.value, inf);
  EXPECT_EQ(got.err, ERANGE);
  EXPECT_EQ(std::fetestexcept(FE_OVERFLOW), 0);
  EXPECT_NE(std::fetestexcept(FE_INEXACT), 0);
}

TEST(ExceptionFlagGuard, RestoresAlsoWhenAnExceptionLeaves) {
  std::feclearexcept(FE_ALL_EXCEPT);
  std::feraiseexcept(FE_INEXACT | FE_UNDERFLOW);
  bool caught = false;
  try {
    core::detail::exception_flag_guard guard;
    std::feraiseexcept(FE_OVERFLOW | FE_INVALID);
    throw 42;
  } catch (int) {
    caught = true;
  }
  EXPECT_TRUE(caught);
  EXPECT_EQ(all_flags(), FE_INEXACT | FE_UNDERFLOW);
}

// The flags live in two registers, the x87 status word and MXCSR; each must
// come back as it was, whichever of them the computation touched.
std::uint16_t x87_flags() {
  std::uint16_t sw;
  __asm__ volatile("fnstsw %0" : "=am"(sw));
  return sw & FE_ALL_EXCEPT;
}
unsigned sse_flags() { return _mm_getcsr() & FE_ALL_EXCEPT; }
void set_x87_flags(unsigned f) {
  fenv_t env;
  __asm__ volatile("fnstenv %0" : "=m"(env));
  env.__status_word = static_cast<unsigned short>((env.__status_word & ~FE_ALL_EXCEPT) | f);
  __asm__ volatile("fldenv %0" : : "m"(env));
}
void set_sse_flags(unsigned f) { _mm_setcsr((_mm_getcsr() & ~FE_ALL_EXCEPT) | f); }

TEST(ExceptionFlagGuard, EachRegisterKeepsItsOwnFlags) {
  struct row {
    unsigned x87, sse;
  } rows[] = {
      {0, 0}, {FE_INEXACT, 0}, {0, FE_INEXACT}, {FE_UNDERFLOW, FE_OVERFLOW},
      {FE_ALL_EXCEPT, 0}, {0, FE_ALL_EXCEPT}, {FE_INVALID | FE_INEXACT, FE_DIVBYZERO},
  };
  // Finite, overflowing, underflowing, pole and NaN paths; the table (5),
  // and lgamma's rationals without a reduction (1.5, 2.5), where the guard
  // leaves MXCSR alone.
  const long double args[] = {10.5L, 1756.0L, -2000.5L, 0x1p-16445L, -3.0L, 1e-12L, library_nan, 5.0L, 1.5L, 2.5L};
  for (const row& r : rows) {
    for (long double x : args) {
      SCOPED_TRACE(describe(x) + " x87 " + std::to_string(r.x87) + " sse " + std::to_string(r.sse));
      set_x87_flags(r.x87);
      set_sse_flags(r.sse);
      orv_kestle_tgammal(x);
      EXPECT_EQ(x87_flags(), r.x87);
      EXPECT_EQ(sse_flags(), r.sse);
      set_x87_flags(r.x87);
      set_sse_flags(r.sse);
      orv_kestle_lgammal(x);
      EXPECT_EQ(x87_flags(), r.x87);
      EXPECT_EQ(sse_flags(), r.sse);
    }
  }
  std::feclearexcept(FE_ALL_EXCEPT);
}

// The x87 status word has two flags of its own that fetestexcept never shows:
// denormal operand (bit 1) and stack fault (bit 6). A caller that holds only
// those must find them after a guarded call that raised others; only fnstsw
// reads them.
std::uint16_t x87_status_flags() {
  std::uint16_t sw;
  __asm__ volatile("fnstsw %0" : "=am"(sw));
  return sw & 0x7f;
}
void set_x87_status_flags(unsigned f) {
  fenv_t env;
  __asm__ volatile("fnstenv %0" : "=m"(env));
  env.__status_word = static_cast<unsigned short>((env.__status_word & ~0x7fu) | f);
  __asm__ volatile("fldenv %0" : : "m"(env));
}

TEST(ExceptionFlagGuard, KeepsTheX87OnlyFlags) {
  constexpr unsigned denormal_operand = 0x02, stack_fault = 0x40;
  const unsigned rows[] = {denormal_operand, stack_fault, denormal_operand | stack_fault,
                           denormal_operand | FE_UNDERFLOW};
  // Each raises inexact at least, so the guard has flags to put back.
  const long double args[] = {10.5L, 1756.0L, -2000.5L, library_nan};
  for (unsigned caller : rows) {
    for (long double x : args) {
      SCOPED_TRACE(describe(x) + " x87 flags " + std::to_string(caller));
      set_x87_status_flags(caller);
      orv_kestle_tgammal(x);
      EXPECT_EQ(x87_status_flags(), caller);
      set_x87_status_flags(caller);
      orv_kestle_lgammal(x);
      EXPECT_EQ(x87_status_flags(), caller);
    }
  }
  __asm__ volatile("fnclex");
}

// The flag guard leaves MXCSR alone where tgamma certainly calls none of the
// C library's mathematical functions, decided on the encoding: the poles, the
// factorial table and the tiny branch below 2^-32.
TEST(ExceptionFlagGuard, TgammaLeavesMxcsrAloneOnlyWhereNothingIsCalled) {
  const struct {
    long double x;
    bool alone;
  } rows[] = {
      {0.0L, true},         {-0.0L, true},      {-1.0L, true},          {-20.0L, true},
      {-0x1p70L, true},     {-inf, true},       {1.0L, true},           {169.0L, true},
      {170.0L, false},      {168.5L, false},    {0x1p-33L, true},       {down(0x1p-32L), true},
      {0x1p-32L, false},    {0x1p-16445L, true}, {-0x1p-16445L, false}, {-0.5L, false},
      {inf, false},         {library_nan, false}, {-library_nan, false}, {1e4000L, false},
      {from_encoding(0x4005, 0x2000000000000000ull), false},  // unnormal
      {from_encoding(0xFFFF, 0x0000000000000000ull), false},  // pseudo-infinity
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(describe(r.x));
    EXPECT_EQ(core::detail::tgamma_calls_no_c_library(r.x), r.alone);
  }
}

}  // namespace
