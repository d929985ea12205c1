// round, trunc, lround and llround: halfway cases, signed zeros, the 2^63
// limits of the integer results, non-finite and non-canonical arguments, and
// a sweep near halfway values against the platform.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cmath>

#include "orv_kestle_math_c99l.h"
#include "fixtures/fp_test.hpp"

using kestle_test::describe;
using kestle_test::from_encoding;

namespace {

using kestle_test::errno_sentinel;

using kestle_test::inf;
const long double max_finite = kestle_test::max_ld;
using kestle_test::min_denormal;
const long double qnan = kestle_test::library_nan;
const long double neg_qnan = from_encoding(0xFFFF, 0xC000000000000000ull);
const long double snan = from_encoding(0x7FFF, 0x8000000000000001ull);
const long double pseudo_denormal = from_encoding(0x0000, 0x8000000000000000ull);  // valid, = 2^-16382
const long double neg_pseudo_denormal = from_encoding(0x8000, 0x8000000000000000ull);
const long double unnormal = from_encoding(0x3FFF, 0x4000000000000000ull);           // invalid operand
const long double pseudo_infinity = from_encoding(0x7FFF, 0x0000000000000000ull);    // invalid operand

const long double two63 = 0x1p63L;
const long long ll_max = LLONG_MAX, ll_min = LLONG_MIN;

struct result_row {
  long double x;
  long double round;
  int round_err;
  long double trunc;
  int trunc_err;
  long long lround;
  int lround_err;
};

// errno after f(), the sentinel replaced by 0 when f left errno alone.
template <class F>
auto observe(F f) -> kestle_test::with_errno<decltype(f())> {
  errno = errno_sentinel;
  const auto v = f();
  const int e = errno;
  return {v, e == errno_sentinel ? 0 : e};
}

const result_row rows[] = {
    // Zeros and the interval (-0.5, 0.5): round gives +0, trunc keeps the sign.
    {+0.0L, +0.0L, 0, +0.0L, 0, 0, 0},
    {-0.0L, +0.0L, 0, -0.0L, 0, 0, 0},
    {0.3L, +0.0L, 0, +0.0L, 0, 0, 0},
    {-0.3L, +0.0L, 0, -0.0L, 0, 0, 0},
    {0x1.fffffffffffffffep-2L, +0.0L, 0, +0.0L, 0, 0, 0},  // largest below 0.5
    {-0x1.fffffffffffffffep-2L, +0.0L, 0, -0.0L, 0, 0, 0},
    {min_denormal, +0.0L, 0, +0.0L, 0, 0, 0},
    {-min_denormal, +0.0L, 0, -0.0L, 0, 0, 0},
    // Halfway values go away from zero; just below them, towards.
    {0.5L, 1.0L, 0, 0.0L, 0, 1, 0},
    {-0.5L, -1.0L, 0, -0.0L, 0, -1, 0},
    {0x1.7ffffffffffffffep+0L, 1.0L, 0, 1.0L, 0, 1, 0},  // 1.5 - 2^-63
    {1.5L, 2.0L, 0, 1.0L, 0, 2, 0},
    {2.5L, 3.0L, 0, 2.0L, 0, 3, 0},
    {-2.5L, -3.0L, 0, -2.0L, 0, -3, 0},
    {-0x1.3ffffffffffffffep+1L, -2.0L, 0, -2.0L, 0, -2, 0},  // -2.5 + 2^-62
    {0.7L, 1.0L, 0, 0.0L, 0, 1, 0},
    {-1.0L, -1.0L, 0, -1.0L, 0, -1, 0},
    // Either side of 2^62, where round and lround change method: below it the
    // last bit kept is the first fraction bit, and 2^62 - 0.5 carries into 2^62.
    {0x1.fffffffffffffffcp+61L, 0x1p62L, 0, 0x1.fffffffffffffff8p+61L, 0, 0x4000000000000000ll, 0},  // 2^62 - 0.5
    {-0x1.fffffffffffffffcp+61L, -0x1p62L, 0, -0x1.fffffffffffffff8p+61L, 0, -0x4000000000000000ll, 0},
    {0x1.fffffffffffffff8p+61L, 0x1.fffffffffffffff8p+61L, 0, 0x1.fffffffffffffff8p+61L, 0, 0x3FFFFFFFFFFFFFFFll, 0},
    {0x1.0000000000000002p+62L, 0x1.0000000000000004p+62L, 0, 0x1p62L, 0, 0x4000000000000001ll, 0},  // 2^62 + 0.5
    {-0x1.0000000000000002p+62L, -0x1.0000000000000004p+62L, 0, -0x1p62L, 0, -0x4000000000000001ll, 0},
    // The upper limit 2^63 - 1 of the integer results.
    {two63 - 1.5L, two63 - 1, 0, two63 - 2, 0, ll_max, 0},
    {two63 - 1, two63 - 1, 0, two63 - 1, 0, ll_max, 0},
    {two63 - 0.5L, two63, 0, two63 - 1, 0, ll_max, ERANGE},  // rounds to 2^63
    {two63, two63, 0, two63, 0, ll_max, ERANGE},
    {0x1.0000000000000002p+64L, 0x1.0000000000000002p+64L, 0, 0x1.0000000000000002p+64L, 0, ll_max, ERANGE},
    {max_finite, max_finite, 0, max_finite, 0, ll_max, ERANGE},
    // The lower limit -2^63.
    {-(two63 - 0.5L), -two63, 0, -(two63 - 1), 0, ll_min, 0},
    {-two63, -two63, 0, -two63, 0, ll_min, 0},
    {-two63 - 1, -two63 - 1, 0, -two63 - 1, 0, ll_min, ERANGE},
    {-max_finite, -max_finite, 0, -max_finite, 0, ll_min, ERANGE},
    // Non-finite: the extremes, by the sign; a NaN of either sign the lowest.
    {inf, max_finite, ERANGE, max_finite, ERANGE, ll_max, ERANGE},
    {-inf, -max_finite, ERANGE, -max_finite, ERANGE, ll_min, ERANGE},
    {qnan, -max_finite, ERANGE, -max_finite, ERANGE, ll_min, ERANGE},
    {neg_qnan, -max_finite, ERANGE, -max_finite, ERANGE, ll_min, ERANGE},
    {snan, -max_finite, ERANGE, -max_finite, ERANGE, ll_min, ERANGE},
    // A pseudo-denormal is a tiny valid value; invalid operands are unordered
    // and fail as NaNs do, whatever their sign bit.
    {pseudo_denormal, +0.0L, 0, +0.0L, 0, 0, 0},
    {neg_pseudo_denormal, +0.0L, 0, -0.0L, 0, 0, 0},
    {unnormal, -max_finite, ERANGE, -max_finite, ERANGE, ll_min, ERANGE},
    {pseudo_infinity, -max_finite, ERANGE, -max_finite, ERANGE, ll_min, ERANGE},
};

TEST(Rounding, Table) {
  for (const result_row& r : rows) {
    SCOPED_TRACE(describe(r.x));
    const auto round = observe([&] { return orv_kestle_roundl(r.x); });
    EXPECT_SAME_BITS(round.value, r.round);
    EXPECT_STREQ(kestle_test::errno_name(round.err), kestle_test::errno_name(r.round_err));
    const auto trunc = observe([&] { return orv_kestle_truncl(r.x); });
    EXPECT_SAME_BITS(trunc.value, r.trunc);
    EXPECT_STREQ(kestle_test::errno_name(trunc.err), kestle_test::errno_name(r.trunc_err));
    const auto l = observe([&] { return orv_kestle_lroundl(r.x); });
    const auto ll = observe([&] { return orv_kestle_llroundl(r.x); });
    EXPECT_EQ(l.value, r.lround);
    EXPECT_STREQ(kestle_test::errno_name(l.err), kestle_test::errno_name(r.lround_err));
    EXPECT_EQ(ll.value, l.value);
    EXPECT_EQ(ll.err, l.err);
  }
}

TEST(Rounding, ValuesFrom2To63OnAreTheirOwnRound) {
  // The spacing reaches 1 at 2^63: from there on every value is an integer.
  for (long double x : {two63, std::nextafter(two63, inf), 0x1p100L, -0x1p63L, -0x1.fffffffffffffffep+4000L}) {
    SCOPED_TRACE(describe(x));
    EXPECT_SAME_BITS(orv_kestle_roundl(x), x);
    EXPECT_SAME_BITS(orv_kestle_truncl(x), x);
  }
}

// Arguments at and beside halfway values over the whole range of the integer
// results and beyond, and random fractions.
std::vector<long double> sweep_arguments() {
  kestle_test::sampler s(4711);
  std::vector<long double> xs;
  for (int i = 0; i < 40000; ++i) {
    const long double m = s.log_uniform(0x1p-3L, 0x1p70L);
    const long double half = std::floor(m) + 0.5L;  // exact below 2^63
    for (long double v : {m, half, std::nextafter(half, 0.0L), std::nextafter(half, inf)}) {
      xs.push_back(v);
      xs.push_back(-v);
    }
  }
  return xs;
}

TEST(Rounding, SweepAgreesWithThePlatform) {
  std::size_t compared = 0;
  for (long double x : sweep_arguments()) {
    const auto round = observe([&] { return orv_kestle_roundl(x); });
    const auto trunc = observe([&] { return orv_kestle_truncl(x); });
    ASSERT_EQ(round.err, 0) << describe(x);
    ASSERT_EQ(trunc.err, 0) << describe(x);
    // The platform gives -0 on (-0.5, 0); this library gives +0 there.
    const long double platform_round = ::roundl(x);
    ASSERT_SAME_BITS(round.value, platform_round == 0 ? +0.0L : platform_round) << describe(x);
    ASSERT_SAME_BITS(trunc.value, ::truncl(x)) << describe(x);

    const auto l = observe([&] { return orv_kestle_lroundl(x); });
    const auto ll = observe([&] { return orv_kestle_llroundl(x); });
    ASSERT_EQ(ll.value, l.value) << describe(x);
    ASSERT_EQ(ll.err, l.err) << describe(x);
    if (platform_round >= -two63 && platform_round < two63) {
      ASSERT_EQ(l.value, ::llroundl(x)) << describe(x);
      ASSERT_EQ(l.err, 0) << describe(x);
      ++compared;
    } else {
      ASSERT_EQ(l.value, x > 0 ? ll_max : ll_min) << describe(x);
      ASSERT_EQ(l.err, ERANGE) << describe(x);
    }
  }
  EXPECT_GT(compared, 100000u);
}

}  // namespace

namespace {

// lround reads the integer part from the encoding; it must give exactly what
// the steps give (round to a long double, then the range check), value and
// errno, on every kind of encoding.
TEST(Lround, EncodingPathMatchesTheRoundingSteps) {
  kestle_test::sampler s(0x10C0);
  for (int i = 0; i < 300000; ++i) {
    std::uint16_t se = static_cast<std::uint16_t>(s.bits());
    if (i % 2 == 0) se = static_cast<std::uint16_t>((se & 0x8000) | (16380 + s.bits() % 70));
    std::uint64_t sig = s.bits();
    if (i % 5 == 0) sig &= ~(std::uint64_t(-1) >> (s.bits() % 64));
    if (i % 11 == 0) sig &= 0x7FFFFFFFFFFFFFFFull;
    const long double x = kestle_test::from_encoding(se, sig);
    long expected;
    int expected_err = 0;
    if (!(std::fabs(x) <= std::numeric_limits<long double>::max())) {
      expected = x > 0 ? LONG_MAX : LONG_MIN;
      expected_err = ERANGE;
    } else {
      const long double r = orv_kestle_roundl(x);
      if (r > 9223372036854775807.0L || r < -9223372036854775808.0L) {
        expected = x > 0 ? LONG_MAX : LONG_MIN;
        expected_err = ERANGE;
      } else {
        expected = static_cast<long>(r);
      }
    }
    errno = 0;
    const long got = orv_kestle_lroundl(x);
    ASSERT_EQ(got, expected) << kestle_test::describe(x);
    ASSERT_EQ(errno, expected_err) << kestle_test::describe(x);
  }
}

}  // namespace
