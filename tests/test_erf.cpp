// erf and erfc: special values, the limits between the intervals, the reports
// of tiny results, the road of one call, negative arguments, accuracy against
// MPFR.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "math/erf.hpp"  // the tables, to follow a call step by step
#include "orv_kestle_math_c99l.h"
#include "support/fp_test.hpp"
#include "support/mpfr_oracle.hpp"

namespace detail = orv_kestle::math::detail;
namespace tools = orv_kestle::math::tools;
using kestle_test::call_with_errno;
using kestle_test::describe;
using kestle_test::from_encoding;

namespace {

using unary = long double (*)(long double) noexcept;

using kestle_test::inf;
const long double min_normal = 0x1p-16382L;
using kestle_test::library_nan;
const long double erf_cutoff = 6.4f;  // 6.400000095367431640625
long double below(long double x) { return std::nextafter(x, -inf); }

// The C library's expl, always called at run time: the compiler may fold a
// call with a constant argument to the correctly rounded value (and without
// errno), which need not be what the library gets from expl.
long double libc_expl(long double x) {
  static long double (*volatile const f)(long double) = ::expl;
  return f(x);
}

// The steps of one interval, written out with the core's tables: the
// bracket offset + P(v)/Q(v), then (e^(-z*z)/z) times it. The tables of 6, 8
// and 9 entries are expanded in place in the core; evaluate_polynomial follows
// the same scheme and gives the same bits.
template <class PS, class QS>
long double bracket(float offset, long double v) {
  return offset + tools::evaluate_polynomial(PS::values, v) / tools::evaluate_polynomial(QS::values, v);
}
long double tail_bracket(int interval, long double z) {
  switch (interval) {
    case 1: return bracket<detail::erf_p1, detail::erf_q1>(0.405935764312744140625f, z - 0.5L);
    case 2: return bracket<detail::erf_p2, detail::erf_q2>(0.50672817230224609375f, z - 1.5L);
    case 3: return bracket<detail::erf_p3, detail::erf_q3>(0.5405750274658203125f, z - 3.5L);
    default: return bracket<detail::erf_p4, detail::erf_q4>(0.55825519561767578125f, 1 / z);
  }
}
long double erfc_on_interval(int interval, long double z) {
  const long double e = libc_expl(-(z * z));
  return (e / z) * tail_bracket(interval, z);
}
long double erf_rational(long double z) {
  return z * bracket<detail::erf_p0, detail::erf_q0>(1.044948577880859375f, z * z);
}
long double erf_tiny(long double z) { return z * 1.125L + z * 3.37916709551257389623e-3L; }

struct special {
  const char* name;
  unary f;
  long double x;
  long double expected;
  int err;
};

void check_rows(const special* rows, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const special& r = rows[i];
    SCOPED_TRACE(std::string(r.name) + "(" + describe(r.x) + ")");
    const auto got = call_with_errno([&] { return r.f(r.x); });
    EXPECT_SAME_BITS(got.value, r.expected);
    EXPECT_STREQ(kestle_test::errno_name(got.err), kestle_test::errno_name(r.err));
  }
}

TEST(Erf, SpecialValues) {
  const long double minus_nan = -library_nan;
  const long double signalling = from_encoding(0x7FFF, 0xA000000000000001ull);
  const long double quieted = from_encoding(0x7FFF, 0xE000000000000001ull);
  const long double unnormal = from_encoding(0x3FFF, 0x4000000000000000ull);
  const long double pseudo_infinity = from_encoding(0x7FFF, 0);
  const long double x87_default_nan = from_encoding(0xFFFF, 0xC000000000000000ull);
  const special rows[] = {
      // Zeros: erf(-0) takes the z = 0 branch, -0 not counting as negative.
      {"erf", orv_kestle_erfl, +0.0L, +0.0L, 0},
      {"erf", orv_kestle_erfl, -0.0L, +0.0L, 0},
      {"erfc", orv_kestle_erfcl, +0.0L, 1.0L, 0},
      {"erfc", orv_kestle_erfcl, -0.0L, 1.0L, 0},
      // Infinities: beyond both cut-offs, no report.
      {"erf", orv_kestle_erfl, inf, 1.0L, 0},
      {"erf", orv_kestle_erfl, -inf, -1.0L, 0},
      {"erfc", orv_kestle_erfcl, inf, 0.0L, 0},
      {"erfc", orv_kestle_erfcl, -inf, 2.0L, 0},
      // erf is exactly 1 from its cut-off on, erfc exactly 0 from 110 on.
      {"erf", orv_kestle_erfl, erf_cutoff, 1.0L, 0},
      {"erf", orv_kestle_erfl, -erf_cutoff, -1.0L, 0},
      {"erf", orv_kestle_erfl, 1e4000L, 1.0L, 0},
      {"erfc", orv_kestle_erfcl, 110.0L, 0.0L, 0},
      {"erfc", orv_kestle_erfcl, 1e4000L, 0.0L, 0},
      {"erfc", orv_kestle_erfcl, -110.0L, 2.0L, 0},
      // A NaN stays a NaN (sign and payload kept, a signalling one quieted)
      // and errno is left alone; the steps alone would give 1 and 0.
      {"erf", orv_kestle_erfl, library_nan, library_nan, 0},
      {"erf", orv_kestle_erfl, minus_nan, minus_nan, 0},
      {"erf", orv_kestle_erfl, signalling, quieted, 0},
      {"erfc", orv_kestle_erfcl, library_nan, library_nan, 0},
      {"erfc", orv_kestle_erfcl, minus_nan, minus_nan, 0},
      {"erfc", orv_kestle_erfcl, signalling, quieted, 0},
      // Encodings the x87 does not accept as numbers (an unnormal, a
      // pseudo-infinity) compare unordered and come back as the x87's
      // default NaN.
      {"erf", orv_kestle_erfl, unnormal, x87_default_nan, 0},
      {"erfc", orv_kestle_erfcl, unnormal, x87_default_nan, 0},
      {"erf", orv_kestle_erfl, pseudo_infinity, x87_default_nan, 0},
      {"erfc", orv_kestle_erfcl, pseudo_infinity, x87_default_nan, 0},
  };
  check_rows(rows, std::size(rows));
}

TEST(Erf, NanLeavesAnEarlierErrno) {
  errno = EDOM;
  EXPECT_TRUE(std::isnan(orv_kestle_erfl(library_nan)));
  EXPECT_TRUE(std::isnan(orv_kestle_erfcl(-library_nan)));
  EXPECT_EQ(errno, EDOM);
}

TEST(Erf, BelowTheCutOffOneIsNotReached) {
  // erfc(6.4) ~ 1.4e-19 is about 3 ulps of the result below 1: erf is
  // 1 - erfc just below the cut-off and exactly 1 from it on.
  for (long double z : {6.4L, below(erf_cutoff)}) {
    SCOPED_TRACE(describe(z));
    const long double r = orv_kestle_erfl(z);
    EXPECT_SAME_BITS(r, 1 - erfc_on_interval(4, z));
    EXPECT_LT(r, 1.0L);
    EXPECT_SAME_BITS(orv_kestle_erfl(-z), -r);
  }
}

// The road of erfc(3): interval [2.5, 4.5), v = 3 - 3.5, the bracket, then
// e^(-9) from expl divided by 3 and multiplied by the bracket.
TEST(Erfc, FollowsTheRoadOfOneCall) {
  const long double v = 3.0L - 3.5L;
  ASSERT_EQ(v, -0.5L);
  const long double b = 0.5405750274658203125f + tools::evaluate_polynomial(detail::erf_p3::values, v) /
                                                     tools::evaluate_polynomial(detail::erf_q3::values, v);
  const long double e = libc_expl(-9.0L);
  const auto got = call_with_errno([] { return orv_kestle_erfcl(3.0L); });
  EXPECT_SAME_BITS(got.value, (e / 3.0L) * b);
  EXPECT_EQ(got.err, 0);
}

// Each limit between intervals belongs to the upper interval. Where the two
// intervals give different bits at a limit, the value shows which was taken.
TEST(Erf, IntervalLimitsBelongToTheUpperInterval) {
  // 0.5: erf below it is the rational in z*z; from it on, 1 - erfc.
  const long double half_below = below(0.5L);
  EXPECT_SAME_BITS(orv_kestle_erfcl(0.5L), erfc_on_interval(1, 0.5L));
  EXPECT_NE(erfc_on_interval(1, 0.5L), 1 - erf_rational(0.5L));
  EXPECT_SAME_BITS(orv_kestle_erfl(0.5L), 1 - erfc_on_interval(1, 0.5L));
  EXPECT_SAME_BITS(orv_kestle_erfcl(half_below), 1 - erf_rational(half_below));
  EXPECT_SAME_BITS(orv_kestle_erfl(half_below), erf_rational(half_below));

  const struct {
    long double limit;
    int lower, upper;
    bool distinct_at_limit;  // whether the two intervals' values differ there
  } limits[] = {{1.5L, 1, 2, true}, {2.5L, 2, 3, true}, {4.5L, 3, 4, false}};
  for (const auto& l : limits) {
    SCOPED_TRACE(describe(l.limit));
    const long double at = l.limit, under = below(l.limit);
    EXPECT_EQ(erfc_on_interval(l.lower, at) != erfc_on_interval(l.upper, at), l.distinct_at_limit);
    EXPECT_SAME_BITS(orv_kestle_erfcl(at), erfc_on_interval(l.upper, at));
    EXPECT_SAME_BITS(orv_kestle_erfcl(under), erfc_on_interval(l.lower, under));
    EXPECT_SAME_BITS(orv_kestle_erfl(at), 1 - erfc_on_interval(l.upper, at));
    EXPECT_SAME_BITS(orv_kestle_erfl(under), 1 - erfc_on_interval(l.lower, under));
  }
}

TEST(Erf, TinyThresholdIsTheDoubleNearestOneTenBillionth) {
  // The double 1e-10 lies above the long double nearest 1e-10; the threshold
  // is the double, which itself takes the rational.
  const long double as_double = 1e-10;
  const long double as_long_double = 1e-10L;
  ASSERT_LT(as_long_double, as_double);
  for (long double z : {as_double, as_long_double}) {
    // At both arguments the two formulas differ in the last bit.
    ASSERT_NE(erf_rational(z), erf_tiny(z)) << describe(z);
  }
  EXPECT_SAME_BITS(orv_kestle_erfl(as_double), erf_rational(as_double));
  EXPECT_SAME_BITS(orv_kestle_erfl(as_long_double), erf_tiny(as_long_double));
  EXPECT_SAME_BITS(orv_kestle_erfl(below(as_double)), erf_tiny(below(as_double)));
  EXPECT_SAME_BITS(orv_kestle_erfcl(as_double), 1 - erf_rational(as_double));
  EXPECT_SAME_BITS(orv_kestle_erfcl(as_long_double), 1 - erf_tiny(as_long_double));
}

TEST(Erf, DenormalResultsAreReported) {
  // erf(z) ~ 1.128 z: a denormal result for z below min_normal/1.128, a
  // normal one from there on, the largest denormal argument included.
  const long double first_normal_result = 0x7.16fe246d3bdaa9ep-16385L;
  const long double largest_denormal = below(min_normal);
  const struct {
    long double z;
    int err;
  } rows[] = {
      {0x1p-16445L, ERANGE},
      {0x1.8p-16420L, ERANGE},
      {0x1p-16390L, ERANGE},
      {below(first_normal_result), ERANGE},
      {first_normal_result, 0},
      {largest_denormal, 0},
      {min_normal, 0},
  };
  for (const auto& r : rows) {
    for (long double z : {r.z, -r.z}) {
      SCOPED_TRACE(describe(z));
      const auto got = call_with_errno([&] { return orv_kestle_erfl(z); });
      EXPECT_SAME_BITS(got.value, erf_tiny(z));
      EXPECT_EQ(std::fabs(got.value) < min_normal, r.err != 0);
      EXPECT_STREQ(kestle_test::errno_name(got.err), kestle_test::errno_name(r.err));
      // erfc of the same tiny z is 1, with nothing to report.
      const auto c = call_with_errno([&] { return orv_kestle_erfcl(z); });
      EXPECT_SAME_BITS(c.value, 1.0L);
      EXPECT_EQ(c.err, 0);
    }
  }
}

// Past about 106.54 erfc is below the smallest normal value: a nonzero
// denormal is reported; from about 106.75 on e/z has underflowed to 0, which
// is not reported here. Whatever expl sets for e^(-z*z) stays in errno
// (glibc sets ERANGE only once e^(-z*z) itself is 0). From 110 on the result
// is 0 without a call of expl.
TEST(Erfc, TailUnderflowsThroughTheDenormals) {
  const long double first_denormal = 0xd.5126065b720a4e8p+3L;
  const long double first_zero = 0xd.57e3ba864a4412ep+3L;
  const struct {
    long double z;
    bool denormal;  // else 0
  } rows[] = {
      {first_denormal, true},
      {106.6L, true},
      {below(first_zero), true},
      {first_zero, false},
      {106.9L, false},
      {below(110.0L), false},
  };
  {
    const auto last_normal = call_with_errno([&] { return orv_kestle_erfcl(below(first_denormal)); });
    EXPECT_GE(last_normal.value, min_normal);
    EXPECT_EQ(last_normal.err, 0);
  }
  for (const auto& r : rows) {
    SCOPED_TRACE(describe(r.z));
    const auto e = call_with_errno([&] { return libc_expl(-(r.z * r.z)); });
    const auto got = call_with_errno([&] { return orv_kestle_erfcl(r.z); });
    EXPECT_SAME_BITS(got.value, erfc_on_interval(4, r.z));
    if (r.denormal) {
      EXPECT_GT(got.value, 0.0L);
      EXPECT_LT(got.value, min_normal);
      EXPECT_EQ(got.err, ERANGE);
    } else {
      EXPECT_SAME_BITS(got.value, 0.0L);
      EXPECT_STREQ(kestle_test::errno_name(got.err), kestle_test::errno_name(e.err));
    }
  }
  // Just below 110 expl underflows (and glibc reports it); at 110 it is not
  // called.
  const auto at = call_with_errno([] { return orv_kestle_erfcl(110.0L); });
  EXPECT_SAME_BITS(at.value, 0.0L);
  EXPECT_EQ(at.err, 0);
  // erf is 1 there, with nothing to report, whatever expl would do.
  const auto one = call_with_errno([] { return orv_kestle_erfl(106.6L); });
  EXPECT_SAME_BITS(one.value, 1.0L);
  EXPECT_EQ(one.err, 0);
}

TEST(Erf, IsOddBitForBit) {
  kestle_test::sampler s(0xe4f0dd);
  for (int i = 0; i < 20000; ++i) {
    const long double z = s.log_uniform(0x1p-16445L, 8.0L);
    ASSERT_SAME_BITS(orv_kestle_erfl(-z), -orv_kestle_erfl(z)) << describe(z);
  }
  for (long double z : {1e-10L, (long double)1e-10, 0.5L, 1.5L, 2.5L, 4.5L, erf_cutoff, inf}) {
    EXPECT_SAME_BITS(orv_kestle_erfl(-z), -orv_kestle_erfl(z)) << describe(z);
  }
}

TEST(Erfc, NegativeArgumentsComeFromTheSmallerFunction) {
  // -0.5 itself: 1 + erf(0.5), where erf(0.5) is 1 - erfc(0.5).
  EXPECT_SAME_BITS(orv_kestle_erfl(0.5L), 1 - orv_kestle_erfcl(0.5L));
  EXPECT_SAME_BITS(orv_kestle_erfcl(-0.5L), 1 + orv_kestle_erfl(0.5L));
  // Just below -0.5: 2 - erfc(0.5 + the spacing there).
  const long double under = below(-0.5L);
  EXPECT_SAME_BITS(orv_kestle_erfcl(under), 2 - orv_kestle_erfcl(-under));

  kestle_test::sampler s(0xc0ffee);
  for (int i = 0; i < 10000; ++i) {
    const long double a = s.log_uniform(0x1p-70L, 0.5L);
    ASSERT_SAME_BITS(orv_kestle_erfcl(-a), 1 + orv_kestle_erfl(a)) << describe(-a);
    const long double b = s.log_uniform(0.5L, 120.0L);
    if (b <= 0.5L) continue;
    ASSERT_SAME_BITS(orv_kestle_erfcl(-b), 2 - orv_kestle_erfcl(b)) << describe(-b);
  }
}

// The seven-entry tables through evaluate_polynomial and by the scheme
// written out give the same bits over each table's range of v.
TEST(Erf, SevenEntryTablesEvaluateAlikeBothWays) {
  auto written_out = [](const long double (&a)[7], long double v) {
    const long double v2 = v * v;
    const long double even = ((a[6] * v2 + a[4]) * v2 + a[2]) * v2 + a[0];
    const long double odd = (a[5] * v2 + a[3]) * v2 + a[1];
    return even + odd * v;
  };
  const struct {
    const char* name;
    const long double (&table)[7];
    long double lo, hi;  // range of v
  } tables[] = {
      {"Q of [0.5, 1.5)", detail::erf_q1::values, 0.0L, 1.0L},
      {"P of [1.5, 2.5)", detail::erf_p2::values, 0.0L, 1.0L},
      {"Q of [1.5, 2.5)", detail::erf_q2::values, 0.0L, 1.0L},
      {"P of [2.5, 4.5)", detail::erf_p3::values, -1.0L, 1.0L},
      {"Q of [2.5, 4.5)", detail::erf_q3::values, -1.0L, 1.0L},
  };
  kestle_test::sampler s(7);
  for (const auto& t : tables) {
    SCOPED_TRACE(t.name);
    EXPECT_SAME_BITS(tools::evaluate_polynomial(t.table, 0.0L), t.table[0]);
    for (int i = 0; i < 5000; ++i) {
      const long double v = s.uniform(t.lo, t.hi);
      ASSERT_SAME_BITS(tools::evaluate_polynomial(t.table, v), written_out(t.table, v)) << describe(v);
    }
  }
}

}  // namespace
