// The error reports, the final result check and the evaluation scheme.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "math/policies.hpp"
#include "math/tools.hpp"
#include "fixtures/fp_test.hpp"
#include "fixtures/written_chains.hpp"

namespace pol = orv_kestle::math::policies;
namespace tools = orv_kestle::math::tools;
using kestle_test::call_with_errno;
using kestle_test::from_encoding;

namespace {

using kestle_test::inf;
using kestle_test::max_ld;
using kestle_test::min_normal;
using kestle_test::library_nan;
// The lambdas in the tables below name this object without capturing it, since it has static
// storage. That leaves them captureless, and only a captureless lambda converts to the plain
// function pointer that a row holds.
const pol::c99_policy policy;

TEST(Reports, ValuesAndErrno) {
  // A NaN handed to the rounding report is expected to end at the negative extreme, as -inf does,
  // and not to come back as a NaN.
  struct row {
    const char* name;
    long double (*report)();
    long double value;
    int err;
  } rows[] = {
      {"domain", [] { return pol::report_domain_error<long double>(policy); }, library_nan, EDOM},
      {"pole", [] { return pol::report_pole_error<long double>(policy); }, library_nan, EDOM},
      {"overflow", [] { return pol::report_overflow_error<long double>(policy); }, inf, ERANGE},
      {"underflow", [] { return pol::report_underflow_error<long double>(policy); }, 0.0L, ERANGE},
      {"denormal", [] { return pol::report_denormal_result(0x1p-16400L); }, 0x1p-16400L, ERANGE},
      {"rounding +", [] { return pol::report_rounding_error<long double>(inf, policy); }, max_ld, ERANGE},
      {"rounding -", [] { return pol::report_rounding_error<long double>(-inf, policy); }, -max_ld, ERANGE},
      {"rounding NaN", [] { return pol::report_rounding_error<long double>(NAN, policy); }, -max_ld, ERANGE},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const auto got = call_with_errno(r.report);
    // The comparison is on bits, not with ==: a NaN never equals itself, and == could not tell the
    // +0 of the underflow row from -0.
    EXPECT_SAME_BITS(got.value, r.value);
    EXPECT_EQ(got.err, r.err);
  }
}

// The template argument picks the extreme: 1e30 lies above the largest long long, about 9.2e18,
// and gives its maximum, while -1e30 and NaN both give the minimum of long. errno is cleared once
// and read once, so the last line covers the three calls together.
TEST(Reports, RoundingToIntegersGivesTheExtremes) {
  errno = 0;
  EXPECT_EQ(pol::report_rounding_error<long long>(1e30L, policy), std::numeric_limits<long long>::max());
  EXPECT_EQ(pol::report_rounding_error<long>(-1e30L, policy), std::numeric_limits<long>::min());
  EXPECT_EQ(pol::report_rounding_error<long>(NAN, policy), std::numeric_limits<long>::min());
  EXPECT_EQ(errno, ERANGE);
}

TEST(Reports, TheSecondPolicyFormReportsTheSame) {
  const pol::c99_policy_no_promotion second;
  auto got = call_with_errno([&] { return pol::report_domain_error<long double>(second); });
  EXPECT_SAME_BITS(got.value, library_nan);
  EXPECT_EQ(got.err, EDOM);
  got = call_with_errno([&] { return pol::report_overflow_error<long double>(second); });
  EXPECT_SAME_BITS(got.value, inf);
  EXPECT_EQ(got.err, ERANGE);
}

TEST(FinalResultCheck, ReportsInfiniteAndDenormalResultsOnly) {
  // A result is reported when it is infinite or when it is nonzero and smaller in magnitude than
  // min_normal. The rows stand on both sides of each edge: max_ld and min_normal pass silently,
  // and so do zeros and NaNs.
  struct row {
    long double r;
    int err;
  } rows[] = {
      {inf, ERANGE},
      {-inf, ERANGE},
      {max_ld, 0},
      {-max_ld, 0},
      {min_normal, 0},
      {-min_normal, 0},
      {std::nextafter(min_normal, 0.0L), ERANGE},  // largest denormal
      {0x1p-16445L, ERANGE},
      {-0x1p-16445L, ERANGE},
      {0.0L, 0},
      {-0.0L, 0},
      {1.0L, 0},
      {library_nan, 0},
      {-library_nan, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(kestle_test::describe(r.r));
    // Rows that expect 0 come after rows that set ERANGE, so they hold only if errno starts at 0
    // for each call. The value must come back unchanged, reported or not.
    const auto got = call_with_errno([&] { return pol::check_final_result(r.r); });
    EXPECT_SAME_BITS(got.value, r.r);
    EXPECT_EQ(got.err, r.err);
  }
}

TEST(FinalResultCheck, NeverClearsErrno) {
  // 1.0 gives the check nothing to report, so an EDOM left by an earlier step of a computation has
  // to survive it.
  errno = EDOM;
  pol::check_final_result(1.0L);
  EXPECT_EQ(errno, EDOM);
}

TEST(PromoteArgs, LongDoubleWins) {
  // These are settled at compile time, so a wrong promotion stops the build instead of failing a
  // run. An int counts as double, which is why float with int gives double, while float alone
  // stays float.
  static_assert(std::is_same<tools::promote_args<long double, float, float, float, float, float>::type,
                             long double>::value);
  static_assert(std::is_same<tools::promote_args<float, int>::type, double>::value);
  static_assert(std::is_same<tools::promote_args<float>::type, float>::value);
}

TEST(EvaluatePolynomial, MatchesTheWrittenChainsBitForBit) {
  kestle_test::sampler s(20261220);
  for (int trial = 0; trial < 2000; ++trial) {
    // Four lengths, so that the highest power is odd (6 and 8 coefficients) as well as even (7 and
    // 9). Bits are compared because another order of the same additions and products would round
    // differently.
    long double a6[6], a7[7], a8[8], a9[9];
    for (auto& c : a6) c = s.uniform(-3, 3);
    for (auto& c : a7) c = s.uniform(-3, 3);
    for (auto& c : a8) c = s.uniform(-3, 3);
    for (auto& c : a9) c = s.uniform(-3, 3);
    const long double z = s.uniform(-2, 2);
    ASSERT_SAME_BITS(tools::evaluate_polynomial(a6, z), kestle_test::written_chains(a6, z));
    ASSERT_SAME_BITS(tools::evaluate_polynomial(a7, z), kestle_test::written_chains(a7, z));
    ASSERT_SAME_BITS(tools::evaluate_polynomial(a8, z), kestle_test::written_chains(a8, z));
    ASSERT_SAME_BITS(tools::evaluate_polynomial(a9, z), kestle_test::written_chains(a9, z));
  }
}

TEST(EvaluatePolynomial, ZeroGivesTheConstantTerm) {
  // The constant term has 61 significant bits, so a detour through double, which holds 53, would
  // change it.
  const long double a[7] = {0x1.23456789abcdef1p-3L, 1, 2, 3, 4, 5, 6};
  EXPECT_SAME_BITS(tools::evaluate_polynomial(a, 0.0L), a[0]);
}

// A 17-term rational, written out: direct order at or below 1, reversed in
// 1/z above.
long double rational17(const long double (&n)[17], const long double (&d)[17], long double z) {
  // Even and odd powers run in separate Horner chains in z^2, and the odd sum is multiplied by z
  // at the end: c0..c16 go into e, c1..c15 into o.
  auto direct = [&](const long double (&c)[17]) {
    const long double x2 = z * z;
    long double e = c[16];
    for (int j = 14; j >= 0; j -= 2) e = e * x2 + c[j];
    long double o = c[15];
    for (int j = 13; j >= 1; j -= 2) o = o * x2 + c[j];
    return e + o * z;
  };
  // This is the polynomial divided by z^16, so c[16] becomes the constant term; the factor cancels
  // between numerator and denominator. w2 is divided out of z * z and not squared from w, as the
  // two can differ in the last bit.
  auto reversed = [&](const long double (&c)[17]) {
    const long double w = 1 / z, w2 = 1 / (z * z);
    long double e = c[0];
    for (int j = 2; j <= 16; j += 2) e = e * w2 + c[j];
    long double o = c[1];
    for (int j = 3; j <= 15; j += 2) o = o * w2 + c[j];
    return e + o * w;
  };
  // The test is on z and not on its magnitude, so -2 takes the direct order too.
  return z <= 1 ? direct(n) / direct(d) : reversed(n) / reversed(d);
}

class EvaluateRational : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fixed seed gives both tests the same coefficients. All are positive, so the denominator
    // cannot vanish for z >= 0.
    kestle_test::sampler s(17);
    for (int i = 0; i < 17; ++i) {
      num[i] = s.uniform(0.5, 2);
      den[i] = s.uniform(0.5, 2);
    }
  }
  long double num[17], den[17];
};

TEST_F(EvaluateRational, MatchesTheWrittenSchemeOnBothSidesOfOne) {
  // 1 is the last argument of the direct order and one_up the first of the reversed.
  const long double one_up = std::nextafter(1.0L, 2.0L);
  for (long double z : {-2.0L, -0.5L, 0.0L, 0.25L, 1.0L, one_up, 1.5L, 10.0L, 1e300L}) {
    SCOPED_TRACE(kestle_test::describe(z));
    EXPECT_SAME_BITS(tools::evaluate_rational(num, den, z), rational17(num, den, z));
  }
}

TEST_F(EvaluateRational, InfinityNanAndOverflowingSquare) {
  // Here w and w2 are both 0, so every product in the reversed chains drops out and only the
  // leading coefficients remain.
  EXPECT_SAME_BITS(tools::evaluate_rational(num, den, inf), num[16] / den[16]);
  EXPECT_TRUE(std::isnan(tools::evaluate_rational(num, den, (long double)NAN)));
  // z*z overflows: w2 = 0, w does not vanish.
  const long double z = 0x1p10000L;
  const long double w = 1 / z;
  // 2^20000 is beyond the long double range, but w = 2^-10000 is still a normal number. With w2 =
  // 0 each chain ends at its last coefficient, 16 for the even and 15 for the odd one.
  EXPECT_SAME_BITS(tools::evaluate_rational(num, den, z), (num[16] + num[15] * w) / (den[16] + den[15] * w));
}

}  // namespace
