// The expected values of the branch-limit rows (tests/fixtures/
// branch_limit_rows.hpp) against MPFR: each is within the function's
// tolerance of the exact value, so a row cannot record a wrong result.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "fixtures/branch_limit_rows.hpp"
#include "fixtures/fp_test.hpp"
#include "orv_kestle_math_c99l.h"
#include "support/mpfr_oracle.hpp"

namespace {

using kestle_test::branch_limits::limit;
using kestle_test::branch_limits::rows;
using kestle_test::describe;

int mpfr_lgamma_abs(mpfr_ptr r, mpfr_srcptr x, mpfr_rnd_t rnd) {
  int sign;
  return mpfr_lgamma(r, &sign, x, rnd);
}
int mpfr_round_nearest(mpfr_ptr r, mpfr_srcptr x, mpfr_rnd_t) { return mpfr_round(r, x); }
int mpfr_trunc_zero(mpfr_ptr r, mpfr_srcptr x, mpfr_rnd_t) { return mpfr_trunc(r, x); }

using unary = long double (*)(long double) noexcept;
using binary = long double (*)(long double, long double) noexcept;
using integer = long long (*)(long double) noexcept;

long long lround_wide(long double x) noexcept { return orv_kestle_lroundl(x); }

// How a function is called and checked: its MPFR operation and the largest
// error its accuracy tests allow for the argument (ulps; lgamma near its
// roots allows an absolute error instead).
struct function {
  const char* name;
  unary u;
  binary b;
  integer i;
  kestle_test::mpfr_unary oracle;
  kestle_test::mpfr_binary oracle2;
  double (*tolerance)(long double x);
  bool integral = false;  // an integral result, or the extreme of its type on a rounding report
};

double exact(long double) { return 0; }

const function functions[] = {
    {"erfl", orv_kestle_erfl, nullptr, nullptr, mpfr_erf, nullptr, [](long double) { return 2.65; }},
    {"erfcl", orv_kestle_erfcl, nullptr, nullptr, mpfr_erfc, nullptr,
     [](long double z) {
       return z < 4.5L ? 18.5 : z < 10 ? 66.0 : z < 30 ? 520.0 : 8300.0;
     }},
    {"tgammal", orv_kestle_tgammal, nullptr, nullptr, mpfr_gamma, nullptr, [](long double) { return 18.1; }},
    {"lgammal", orv_kestle_lgammal, nullptr, nullptr, mpfr_lgamma_abs, nullptr, [](long double) { return 3.65; }},
    {"expm1l", orv_kestle_expm1l, nullptr, nullptr, mpfr_expm1, nullptr, [](long double) { return 2.15; }},
    {"log1pl", orv_kestle_log1pl, nullptr, nullptr, mpfr_log1p, nullptr, [](long double) { return 2.45; }},
    {"asinhl", orv_kestle_asinhl, nullptr, nullptr, mpfr_asinh, nullptr, [](long double) { return 2.6; }},
    {"acoshl", orv_kestle_acoshl, nullptr, nullptr, mpfr_acosh, nullptr, [](long double) { return 2.45; }},
    {"atanhl", orv_kestle_atanhl, nullptr, nullptr, mpfr_atanh, nullptr, [](long double) { return 2.6; }},
    {"cbrtl", orv_kestle_cbrtl, nullptr, nullptr, mpfr_cbrt, nullptr, [](long double) { return 3.15; }},
    {"hypotl", nullptr, orv_kestle_hypotl, nullptr, nullptr, mpfr_hypot, [](long double) { return 2.0; }},
    {"roundl", orv_kestle_roundl, nullptr, nullptr, mpfr_round_nearest, nullptr, exact, true},
    {"truncl", orv_kestle_truncl, nullptr, nullptr, mpfr_trunc_zero, nullptr, exact, true},
    {"lroundl", nullptr, nullptr, lround_wide, mpfr_round_nearest, nullptr, exact, true},
    {"llroundl", nullptr, nullptr, orv_kestle_llroundl, mpfr_round_nearest, nullptr, exact, true},
    // No MPFR operation: the platform's nextafterl is the peer, bit for bit.
    {"nextafterl", nullptr, orv_kestle_nextafterl, nullptr, nullptr, nullptr, nullptr},
};

const function& function_named(const char* name) {
  for (const function& f : functions) {
    if (std::strcmp(f.name, name) == 0) return f;
  }
  ADD_FAILURE() << "no function " << name;
  return functions[0];
}

std::string where(const limit& r) {
  std::string s = std::string(r.fn) + "(" + describe(r.x.value());
  if (function_named(r.fn).b) s += ", " + describe(r.y.value());
  return s + ")";
}

// The expected values themselves: within the function's tolerance of the
// exact value. Domain and pole reports give the report's NaN by the error
// policy, and a rounding report the integer type's extreme, so those rows are
// not compared with MPFR.
TEST(BranchLimits, ExpectedValuesAreWithinTheToleranceOfMpfr) {
  for (const limit& r : rows) {
    SCOPED_TRACE(where(r));
    const function& f = function_named(r.fn);
    const long double x = r.x.value(), y = r.y.value(), expected = r.expected.value();
    if (r.err == EDOM || (f.integral && r.err == ERANGE)) continue;
    if (!f.oracle && !f.oracle2) {
      // The same value; stepping onto zero from -2^-16445 gives +0 here, -0
      // there.
      EXPECT_EQ(expected, ::nextafterl(x, y)) << describe(expected);
      continue;
    }
    if (f.i) {
      const long double rounded = kestle_test::correctly_rounded(kestle_test::exact_of(f.oracle, x));
      EXPECT_EQ(static_cast<long long>(r.expected.significand), static_cast<long long>(rounded));
      continue;
    }
    const kestle_test::exact v = f.oracle ? kestle_test::exact_of(f.oracle, x) : kestle_test::exact_of(f.oracle2, x, y);
    const double e = std::fabs(kestle_test::ulp_error(expected, v));
    if (std::strcmp(f.name, "lgammal") == 0 && std::fabs(expected) < 0.125L && e > f.tolerance(x)) {
      // Next to the roots 1 and 2 the result is held to an absolute error.
      EXPECT_LE(kestle_test::abs_error(expected, v), 6.4e-18) << describe(expected);
      continue;
    }
    EXPECT_LE(e, f.tolerance(x)) << describe(expected);
  }
}

}  // namespace
