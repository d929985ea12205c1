// erf and erfc: special values, the limits between the intervals, the reports
// of tiny results, the road of one call, negative arguments, accuracy against
// MPFR.
#include <gtest/gtest.h>

#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

#include "math/erf.hpp"  // the tables, to follow a call step by step
#include "orv_kestle_math_c99l.h"
#include "fixtures/fp_test.hpp"
#include "fixtures/written_chains.hpp"

namespace detail = orv_kestle::math::detail;
namespace tools = orv_kestle::math::tools;
using namespace kestle_test;  // the fixtures: encodings, reports, neighbours

namespace {

using unary = long double (*)(long double) noexcept;

const long double erf_cutoff = 6.4f;  // 6.400000095367431640625
long double below(long double x) { return kestle_test::down(x); }

// The C library's expl, always called at run time: the compiler may fold a
// call with a constant argument to the correctly rounded value (and without
// errno), which need not be what the library gets from expl.
long double libc_expl(long double x) {
  static long double (*volatile const f)(long double) = ::expl;
  return f(x);
}

// The steps of one interval, written out with the core's tables: the
// bracket offset + P(v)/Q(v), then (e^(-z*z)/z) times it.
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

TEST(Erf, SpecialValues) {
  const long double minus_nan = -library_nan;
  const long double signalling = from_encoding(0x7FFF, 0xA000000000000001ull);
  const long double quieted = from_encoding(0x7FFF, 0xE000000000000001ull);
  const long double unnormal = from_encoding(0x3FFF, 0x4000000000000000ull);
  const long double pseudo_infinity = from_encoding(0x7FFF, 0);
  const long double x87_default_nan = from_encoding(0xFFFF, 0xC000000000000000ull);
  const kestle_test::special_value erf_rows[] = {
      // erf(-0) takes the z = 0 branch, -0 not counting as negative.
      {+0.0L, +0.0L, 0},
      {-0.0L, +0.0L, 0},
      // Infinities: beyond the cut-off, no report.
      {inf, 1.0L, 0},
      {-inf, -1.0L, 0},
      // Exactly 1 from the cut-off on.
      {erf_cutoff, 1.0L, 0},
      {-erf_cutoff, -1.0L, 0},
      {1e4000L, 1.0L, 0},
      // A NaN stays a NaN (sign and payload kept, a signalling one quieted)
      // and errno is left alone; the steps alone would give 1.
      {library_nan, library_nan, 0},
      {minus_nan, minus_nan, 0},
      {signalling, quieted, 0},
      // Encodings the x87 does not accept as numbers (an unnormal, a
      // pseudo-infinity) compare unordered and come back as the x87's
      // default NaN.
      {unnormal, x87_default_nan, 0},
      {pseudo_infinity, x87_default_nan, 0},
  };
  const kestle_test::special_value erfc_rows[] = {
      {+0.0L, 1.0L, 0},
      {-0.0L, 1.0L, 0},
      {inf, 0.0L, 0},
      {-inf, 2.0L, 0},
      // Exactly 0 from 110 on.
      {110.0L, 0.0L, 0},
      {1e4000L, 0.0L, 0},
      {-110.0L, 2.0L, 0},
      {library_nan, library_nan, 0},
      {minus_nan, minus_nan, 0},
      {signalling, quieted, 0},
      {unnormal, x87_default_nan, 0},
      {pseudo_infinity, x87_default_nan, 0},
  };
  kestle_test::expect_special_values("erfl", orv_kestle_erfl, erf_rows);
  kestle_test::expect_special_values("erfcl", orv_kestle_erfcl, erfc_rows);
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
  const long double three_ulps_below_one = from_encoding(0x3FFE, 0xFFFFFFFFFFFFFFFDull);
  for (long double z : {6.4L, below(erf_cutoff)}) {
    SCOPED_TRACE(describe(z));
    const long double r = orv_kestle_erfl(z);
    EXPECT_SAME_BITS(r, three_ulps_below_one);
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
  const long double erfc3 = from_encoding(0x3FEF, 0xB94EFB281A11505Dull);  // 2.20904969985854413727e-5
  EXPECT_SAME_BITS((e / 3.0L) * b, erfc3);
  const auto got = call_with_errno([] { return orv_kestle_erfcl(3.0L); });
  EXPECT_SAME_BITS(got.value, erfc3);
  EXPECT_EQ(got.err, 0);
}

// Each limit between intervals belongs to the upper interval: the results at
// the limit and one step below it, and the interval whose formula gives them.
// Where the two intervals give different bits at a limit, the value shows
// which was taken.
TEST(Erf, IntervalLimitsBelongToTheUpperInterval) {
  const struct {
    long double limit;
    int lower, upper;        // 0: the rational in z*z for erf, 1 - it for erfc
    bool distinct_at_limit;  // whether the two intervals' erfc differ there
    long double erfc_at, erfc_under, erf_at, erf_under;
  } limits[] = {
      {0.5L, 0, 1, true, from_encoding(0x3FFD, 0xF5810A3E7122DD43ull), from_encoding(0x3FFD, 0xF5810A3E7122DD44ull),
       from_encoding(0x3FFE, 0x853F7AE0C76E915Eull), from_encoding(0x3FFE, 0x853F7AE0C76E915Eull)},
      {1.5L, 1, 2, true, from_encoding(0x3FFA, 0x8AD554764290270Bull), from_encoding(0x3FFA, 0x8AD5547642902710ull),
       from_encoding(0x3FFE, 0xF752AAB89BD6FD8Full), from_encoding(0x3FFE, 0xF752AAB89BD6FD8Full)},
      {2.5L, 2, 3, true, from_encoding(0x3FF3, 0xD55C2CD90564F313ull), from_encoding(0x3FF3, 0xD55C2CD90564F320ull),
       from_encoding(0x3FFE, 0xFFE5547A64DF5362ull), from_encoding(0x3FFE, 0xFFE5547A64DF5362ull)},
      {4.5L, 3, 4, false, from_encoding(0x3FDE, 0xD82E7F174CA1A4BFull), from_encoding(0x3FDE, 0xD82E7F174CA1A4F6ull),
       from_encoding(0x3FFE, 0xFFFFFFFF27D180E9ull), from_encoding(0x3FFE, 0xFFFFFFFF27D180E9ull)},
  };
  auto erfc_by = [](int interval, long double z) {
    return interval == 0 ? 1 - erf_rational(z) : erfc_on_interval(interval, z);
  };
  for (const auto& l : limits) {
    SCOPED_TRACE(describe(l.limit));
    const long double at = l.limit, under = below(l.limit);
    EXPECT_SAME_BITS(orv_kestle_erfcl(at), l.erfc_at);
    EXPECT_SAME_BITS(orv_kestle_erfcl(under), l.erfc_under);
    EXPECT_SAME_BITS(orv_kestle_erfl(at), l.erf_at);
    EXPECT_SAME_BITS(orv_kestle_erfl(under), l.erf_under);
    // Which formula gave them.
    EXPECT_EQ(erfc_by(l.lower, at) != erfc_by(l.upper, at), l.distinct_at_limit);
    EXPECT_SAME_BITS(erfc_by(l.upper, at), l.erfc_at);
    EXPECT_SAME_BITS(erfc_by(l.lower, under), l.erfc_under);
    EXPECT_SAME_BITS(1 - erfc_by(l.upper, at), l.erf_at);
    if (l.lower == 0) {
      EXPECT_SAME_BITS(erf_rational(under), l.erf_under);
    } else {
      EXPECT_SAME_BITS(1 - erfc_by(l.lower, under), l.erf_under);
    }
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
  const long double erf_at_double = from_encoding(0x3FDD, 0xF8221996B40B0A02ull);
  const long double erf_at_long_double = from_encoding(0x3FDD, 0xF8221996B40B0778ull);
  const long double erfc_of_both = from_encoding(0x3FFE, 0xFFFFFFFF83EEF335ull);
  EXPECT_SAME_BITS(orv_kestle_erfl(as_double), erf_at_double);
  EXPECT_SAME_BITS(erf_rational(as_double), erf_at_double);
  EXPECT_SAME_BITS(orv_kestle_erfl(as_long_double), erf_at_long_double);
  EXPECT_SAME_BITS(erf_tiny(as_long_double), erf_at_long_double);
  EXPECT_SAME_BITS(orv_kestle_erfl(below(as_double)), erf_tiny(below(as_double)));
  EXPECT_SAME_BITS(orv_kestle_erfcl(as_double), erfc_of_both);
  EXPECT_SAME_BITS(orv_kestle_erfcl(as_long_double), erfc_of_both);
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
    long double expected;  // a denormal, or 0
  } rows[] = {
      {first_denormal, from_encoding(0x0000, 0x7FFFFFFFFFFFF9A1ull)},
      {106.6L, from_encoding(0x0000, 0x000009C1D752BCF7ull)},
      {below(first_zero), kestle_test::min_denormal},
      {first_zero, 0.0L},
      {106.9L, 0.0L},
      {below(110.0L), 0.0L},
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
    EXPECT_SAME_BITS(got.value, r.expected);
    if (r.expected != 0) {
      EXPECT_EQ(got.err, ERANGE);
    } else {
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

// The x87 flags that the argument itself justifies, at every limit between
// branches (one step below, at and one step above it, of either sign) and on
// the encodings that are not in normal form: the denormal-operand flag exactly
// for a denormal or pseudo-denormal argument (erfc of one is 1 without any
// arithmetic of its own; the intermediate denormals of the tiny form and of
// erfc's tail are taken back), invalid exactly for a signalling NaN or an
// encoding the x87 rejects.
struct outcome {
  long double value;
  int err;
  unsigned flags;
};
template <class F>
outcome run_clean(F f) {
  errno = 0;
  __asm__ volatile("fnclex" ::: "memory");
  const long double v = f();
  std::uint16_t sw;
  __asm__ volatile("fnstsw %0" : "=am"(sw) : : "memory");
  return {v, errno, static_cast<unsigned>(sw & 0x3F)};
}

TEST(Erf, FlagsOfTheArgumentAtEveryLimit) {
  constexpr unsigned denormal_operand = 0x02;
  const long double limits[] = {
      min_normal, 0x1p-16370L, 0x1p-70L, (long double)1e-10, 0.5L, 1.5L, 2.5L, 4.5L, erf_cutoff, 106.5L, 110.0L,
  };
  std::vector<long double> args = {
      0.0L,
      kestle_test::min_denormal,
      kestle_test::max_denormal,
      0x1p-16376L,  // erf: z c underflows, the sum does not
      106.6L,       // erfc: a denormal result
      kestle_test::max_ld,
      inf,
      library_nan,
      from_encoding(0x7FFF, 0xA000000000000001ull),  // signalling
      from_encoding(0x0000, 0x8000000000000000ull),  // pseudo-denormals
      from_encoding(0x0000, 0x8000000000000001ull),
      from_encoding(0x000D, 0x4000000000000000ull),  // unnormals
      from_encoding(0x4001, 0x6000000000000000ull),
      from_encoding(0x7FFF, 0x0000000000000001ull),  // pseudo-NaN
      from_encoding(0x7FFF, 0x0000000000000000ull),  // pseudo-infinity
  };
  for (long double l : limits) args.insert(args.end(), {below(l), l, kestle_test::up(l)});
  for (long double a : args) {
    for (long double z : {a, -a}) {
      SCOPED_TRACE(describe(z));
      const unsigned field = kestle_test::sign_exponent_of(z) & 0x7FFF;
      const std::uint64_t significand = kestle_test::significand_of(z);
      const bool integer_bit = (significand >> 63) != 0;
      const bool denormal = field == 0 && significand != 0;
      const bool signalling = field == 0x7FFF && integer_bit && (significand & 0x3FFFFFFFFFFFFFFFull) != 0 &&
                              ((significand >> 62) & 1) == 0;
      const bool rejected = field != 0 && !integer_bit;
      for (const auto& [name, f] :
           {std::pair<const char*, unary>{"erfl", orv_kestle_erfl}, {"erfcl", orv_kestle_erfcl}}) {
        SCOPED_TRACE(name);
        const unary call = f;  // a structured binding is captured by lambdas from C++20 only
        const outcome o = run_clean([&] { return call(z); });
        EXPECT_EQ((o.flags & denormal_operand) != 0, denormal) << "flags " << o.flags;
        EXPECT_EQ((o.flags & FE_INVALID) != 0, signalling || rejected) << "flags " << o.flags;
      }
    }
  }
}

// Every table through evaluate_polynomial and by the scheme written out for
// its size (6, 7, 8 and 9 entries) gives the same bits over the table's range
// of its variable.
template <std::size_t N>
void expect_alike(const char* name, const long double (&table)[N], long double lo, long double hi,
                  kestle_test::sampler& s) {
  SCOPED_TRACE(name);
  EXPECT_SAME_BITS(tools::evaluate_polynomial(table, 0.0L), table[0]);
  for (int i = 0; i < 5000; ++i) {
    const long double v = s.uniform(lo, hi);
    ASSERT_SAME_BITS(tools::evaluate_polynomial(table, v), kestle_test::written_chains(table, v)) << describe(v);
  }
}

TEST(Erf, EveryTableEvaluatesAlikeBothWays) {
  kestle_test::sampler s(7);
  // v = z*z on [1e-10, 0.5), z - 0.5, z - 1.5, z - 3.5, and 1/z on [4.5, 110).
  expect_alike("P of [1e-10, 0.5)", detail::erf_p0::values, 0.0L, 0.25L, s);
  expect_alike("Q of [1e-10, 0.5)", detail::erf_q0::values, 0.0L, 0.25L, s);
  expect_alike("P of [0.5, 1.5)", detail::erf_p1::values, 0.0L, 1.0L, s);
  expect_alike("Q of [0.5, 1.5)", detail::erf_q1::values, 0.0L, 1.0L, s);
  expect_alike("P of [1.5, 2.5)", detail::erf_p2::values, 0.0L, 1.0L, s);
  expect_alike("Q of [1.5, 2.5)", detail::erf_q2::values, 0.0L, 1.0L, s);
  expect_alike("P of [2.5, 4.5)", detail::erf_p3::values, -1.0L, 1.0L, s);
  expect_alike("Q of [2.5, 4.5)", detail::erf_q3::values, -1.0L, 1.0L, s);
  expect_alike("P of [4.5, 110)", detail::erf_p4::values, 1 / 110.0L, 1 / 4.5L, s);
  expect_alike("Q of [4.5, 110)", detail::erf_q4::values, 1 / 110.0L, 1 / 4.5L, s);
}

}  // namespace
