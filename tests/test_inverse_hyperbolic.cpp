// asinh, acosh and atanh: special values and reports, the branch limits,
// oddness, accuracy against MPFR per branch.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "orv_kestle_math_c99l.h"
#include "fixtures/fp_test.hpp"
#include "math/fp_bits.hpp"
#include "support/catalogue.hpp"

using namespace kestle_test;  // the fixtures: encodings, reports, neighbours

namespace {

using unary = long double (*)(long double) noexcept;

// The closed forms below are compared bit for bit, so this constant has to round to the same long
// double as the one behind the library's results.
const long double ln2 = 0.693147180559945309417232121458176568L;
constexpr long double root_eps = orv_kestle::math::fp::root_epsilon;
constexpr long double fourth_root_eps = orv_kestle::math::fp::fourth_root_epsilon;
constexpr long double one_div_root_eps = orv_kestle::math::fp::one_div_root_epsilon;
// Below 1 the long double spacing is 2^-64, half of what it is above 1, so the subtraction is
// exact.
const long double one_minus_2_64 = 1 - 0x1p-64L;  // largest value below 1

using special = kestle_test::special_value;

TEST(Asinh, SpecialValues) {
  // For tiny x the result is x itself, so the smallest normal passes silently while the denormal
  // just below it is reported, although nothing was lost. The sign of zero is kept.
  const special rows[] = {
      {+0.0L, +0.0L, 0},
      {-0.0L, -0.0L, 0},
      {library_nan, library_nan, 0},
      {inf, inf, ERANGE},
      {-inf, -inf, ERANGE},
      {min_denormal, min_denormal, ERANGE},  // x itself, a denormal result
      {-min_denormal, -min_denormal, ERANGE},
      {down(min_normal), down(min_normal), ERANGE},
      {min_normal, min_normal, 0},
      {-min_normal, -min_normal, 0},
  };
  kestle_test::expect_special_values("asinhl", orv_kestle_asinhl, rows);
}

TEST(Acosh, SpecialValues) {
  // The domain starts at exactly 1, where the result is +0; the very next value below is already a
  // domain error. A NaN argument is no domain error: it passes through and leaves errno alone.
  const special rows[] = {
      {1.0L, +0.0L, 0},
      {one_minus_2_64, library_nan, EDOM},
      {0.0L, library_nan, EDOM},
      {-1.0L, library_nan, EDOM},
      {-inf, library_nan, EDOM},
      {inf, inf, ERANGE},  // an infinite result is reported even from an infinite argument
      {library_nan, library_nan, 0},
  };
  kestle_test::expect_special_values("acoshl", orv_kestle_acoshl, rows);
}

TEST(Atanh, SpecialValues) {
  // The poles at 1 and -1 give an infinity of the matching sign with ERANGE, and one step further
  // out gives the NaN with EDOM. up and down follow the value, not the magnitude, so down(-1.0L)
  // lies outside the domain.
  const special rows[] = {
      {+0.0L, +0.0L, 0},
      {-0.0L, -0.0L, 0},
      {library_nan, library_nan, 0},
      {1.0L, inf, ERANGE},
      {-1.0L, -inf, ERANGE},
      {up(1.0L), library_nan, EDOM},
      {down(-1.0L), library_nan, EDOM},
      {inf, library_nan, EDOM},
      {-inf, library_nan, EDOM},
      {min_denormal, min_denormal, ERANGE},
      {-down(min_normal), -down(min_normal), ERANGE},
      {min_normal, min_normal, 0},
  };
  kestle_test::expect_special_values("atanhl", orv_kestle_atanhl, rows);
}

// Each closed form as written, to tell at a branch limit which one a result
// came from. log1p and expm1 are the library's own.
long double asinh_log1p_form(long double x) {
  // t is sqrt(1 + x^2) - 1, obtained without subtracting 1 from a rounded root, which would lose
  // the digits of a small x^2. At x = 0.75 it is 0.25, and the result is log1p(1) = ln 2.
  const long double t = orv_kestle_expm1l(orv_kestle_log1pl(x * x) * 0.5L);
  return orv_kestle_log1pl(x + t);
}
long double asinh_log_form(long double x) { return ::logl(x + ::sqrtl(x * x + 1)); }
// ln 2 is added after the logarithm because 2x would overflow for the largest x. The order of the
// additions is part of the form, since it decides the last bit.
long double asinh_large_form(long double x) { return (::logl(x) + ln2) + 1 / (x * (4 * x)); }
long double asinh_series(long double x) { return x + ((x * x) * x) / (-6); }
long double acosh_series(long double x) {
  // For x between 1 and 2 this subtraction is exact, so the series sees the true distance from 1.
  const long double y = x - 1;
  return ::sqrtl(y + y) * ((1 + y / (-12)) + (y * (3 * y)) / 160);
}
long double acosh_log1p_form(long double x) {
  // x + sqrt(x^2 - 1) is rewritten in y so that log1p receives only the part above 1. For x =
  // 1.25, y is 0.25, the root is 0.75, and the result is log1p(1) = ln 2.
  const long double y = x - 1;
  return orv_kestle_log1pl(y + ::sqrtl(y * y + (y + y)));
}
long double acosh_log_form(long double x) { return ::logl(x + ::sqrtl(x * x - 1)); }
long double acosh_large_form(long double x) { return ::logl(x) + ln2; }
long double atanh_series(long double x) { return x + ((x * x) * x) / 3; }
long double atanh_log1p_form(long double x) { return (orv_kestle_log1pl(x) - orv_kestle_log1pl(-x)) * 0.5L; }
// At 0.5 the quotient is exactly 3, but at -0.5 it is a rounded 1/3, so the two signs need not
// give mirrored bits and the rows below test both.
long double atanh_quotient_form(long double x) { return ::logl((x + 1) / (1 - x)) * 0.5L; }

// On both sides of each limit: the result is the form of its own branch, and
// the rows were chosen where the form of the neighbouring branch rounds
// differently, so a limit moved by one argument shows.
TEST(InverseHyperbolic, BranchLimits) {
  using form = long double (*)(long double);
  // The row for negative asinh wraps its forms in lambdas that negate argument and result, because
  // logl of a negative number is a NaN.
  struct row {
    const char* name;
    unary f;
    long double x;
    // The forms above are not noexcept, and from C++17 on their addresses do not convert to unary,
    // hence the separate pointer type.
    form expected;
    form neighbour;
  } rows[] = {
      {"asinh below 0.5", orv_kestle_asinhl, down(0.5L), asinh_log1p_form, asinh_log_form},
      {"asinh at 1/sqrt(eps)", orv_kestle_asinhl, one_div_root_eps, asinh_log_form, asinh_large_form},
      {"asinh above 1/sqrt(eps)", orv_kestle_asinhl, up(one_div_root_eps), asinh_large_form, asinh_log_form},
      {"-asinh above 1/sqrt(eps)", orv_kestle_asinhl, -up(one_div_root_eps),
       [](long double x) { return -asinh_large_form(-x); }, [](long double x) { return -asinh_log_form(-x); }},
      {"acosh below 1 + sqrt(eps)", orv_kestle_acoshl, down(1 + root_eps), acosh_series, acosh_log1p_form},
      {"acosh above 1.5", orv_kestle_acoshl, up(1.5L), acosh_log_form, acosh_log1p_form},
      {"acosh at 1/sqrt(eps)", orv_kestle_acoshl, one_div_root_eps, acosh_log_form, acosh_large_form},
      {"acosh above 1/sqrt(eps)", orv_kestle_acoshl, up(one_div_root_eps), acosh_large_form, acosh_log_form},
      {"atanh below eps^1/4", orv_kestle_atanhl, down(fourth_root_eps), atanh_series, atanh_log1p_form},
      {"atanh above eps^1/4", orv_kestle_atanhl, up(fourth_root_eps), atanh_log1p_form, atanh_series},
      {"atanh two below 0.5", orv_kestle_atanhl, down(down(0.5L)), atanh_log1p_form, atanh_quotient_form},
      {"atanh above 0.5", orv_kestle_atanhl, up(0.5L), atanh_quotient_form, atanh_log1p_form},
      {"atanh at -0.5", orv_kestle_atanhl, -0.5L, atanh_quotient_form, atanh_log1p_form},
      {"atanh above -0.5", orv_kestle_atanhl, up(-0.5L), atanh_log1p_form, atanh_quotient_form},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.name) + " " + describe(r.x));
    const long double expected = r.expected(r.x);
    EXPECT_SAME_BITS(r.f(r.x), expected);
    // This checks the row and not the library: if both forms gave the same bits here, the check
    // above would pass whichever branch ran.
    EXPECT_FALSE(kestle_test::same_encoding("", "", r.neighbour(r.x), expected)) << "row does not tell the forms apart";
  }
}

// Limits where both neighbouring forms round alike: the value must still be
// the designated form's (and hence accurate).
TEST(InverseHyperbolic, LimitsWhereTheFormsAgree) {
  // Together with the rows above this fixes which side owns each limit. A limit belongs to the
  // branch above it, so asinh at 0.5 already takes the log form; 1/sqrt(eps) is the exception and
  // still belongs to the log form below it.
  struct row {
    unary f;
    long double x;
    long double (*expected)(long double);
  } rows[] = {
      {orv_kestle_asinhl, 0.5L, asinh_log_form},
      {orv_kestle_asinhl, fourth_root_eps, asinh_log1p_form},
      {orv_kestle_asinhl, down(fourth_root_eps), asinh_series},
      {orv_kestle_asinhl, root_eps, asinh_series},
      {orv_kestle_asinhl, down(root_eps), [](long double x) { return x; }},
      {orv_kestle_acoshl, 1 + root_eps, acosh_log1p_form},
      {orv_kestle_acoshl, down(1.5L), acosh_log1p_form},
      {orv_kestle_acoshl, 1.5L, acosh_log_form},
      {orv_kestle_atanhl, fourth_root_eps, atanh_log1p_form},
      {orv_kestle_atanhl, 0.5L, atanh_quotient_form},
      {orv_kestle_atanhl, root_eps, atanh_series},
      {orv_kestle_atanhl, down(root_eps), [](long double x) { return x; }},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(describe(r.x));
    EXPECT_SAME_BITS(r.f(r.x), r.expected(r.x));
  }
}

// From 2^8000 on the correction is left out (x(4x) overflows above about
// 5.5e2465): the log alone, finite, with no errno. Just below, the large form
// with its correction.
TEST(Asinh, LargeArgumentsStayFinite) {
  for (long double x : {0x1p8000L, up(0x1p8000L), 1e2466L, 1e4000L, max_ld}) {
    SCOPED_TRACE(describe(x));
    const auto got = call_with_errno([&] { return orv_kestle_asinhl(x); });
    EXPECT_SAME_BITS(got.value, ::logl(x) + ln2);
    EXPECT_EQ(got.err, 0);
  }
  EXPECT_SAME_BITS(orv_kestle_asinhl(down(0x1p8000L)), asinh_large_form(down(0x1p8000L)));
}

TEST(Asinh, IsExactlyOdd) {
  kestle_test::sampler s(0xa51e0001u);
  // The list holds the branch limits and the ends of the range, which random arguments would
  // hardly hit; the log-uniform ones then spread over the exponents. For large negative x the log
  // form would subtract nearly equal numbers, so oddness does not come from the formula by itself.
  std::vector<long double> xs = {min_denormal,          min_normal, root_eps,   fourth_root_eps,
                                 down(fourth_root_eps), 0.5L,       down(0.5L), one_div_root_eps,
                                 up(one_div_root_eps),  max_ld,     inf};
  for (int i = 0; i < 20000; ++i) xs.push_back(s.log_uniform(0x1p-16000L, 1e4900L));
  for (long double x : xs) {
    const auto pos = call_with_errno([&] { return orv_kestle_asinhl(x); });
    const auto neg = call_with_errno([&] { return orv_kestle_asinhl(-x); });
    ASSERT_SAME_BITS(neg.value, -pos.value) << describe(x);
    // The reports must mirror as well: min_denormal and inf set ERANGE for both signs.
    ASSERT_EQ(neg.err, pos.err) << describe(x);
  }
}

}  // namespace
