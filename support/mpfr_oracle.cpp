/*
 * Computes reference values with MPFR and measures how far a long double result lies from them.
 * The catalogue overload of exact_of picks an MPFR operation and hands it to the unary or binary
 * overload, which evaluates it at oracle_precision. ulp_error sizes its unit from the rounded
 * value that correctly_rounded gives, but measures the difference from the unrounded one.
 */
#include "support/mpfr_oracle.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestle_test {

exact::exact() { mpfr_init2(value_, oracle_precision); }
exact::exact(long double x) {
  mpfr_init2(value_, oracle_precision);
  mpfr_set_ld(value_, x, MPFR_RNDN);  // exact: 256 bits hold any long double
}
// An mpfr_t points to its own limbs, so a memberwise copy would have two destructors clear the
// same memory.
exact::exact(const exact& other) {
  mpfr_init2(value_, oracle_precision);
  mpfr_set(value_, other.value_, MPFR_RNDN);
}
exact& exact::operator=(const exact& other) {
  mpfr_set(value_, other.value_, MPFR_RNDN);
  return *this;
}
exact::~exact() { mpfr_clear(value_); }

exact exact_of(mpfr_unary f, long double x) {
  exact r;
  f(r.get(), exact(x).get(), MPFR_RNDN);
  return r;
}

exact exact_of(mpfr_binary f, long double x, long double y) {
  exact r;
  f(r.get(), exact(x).get(), exact(y).get(), MPFR_RNDN);
  return r;
}

// Drops the sign of Gamma so that the call fits mpfr_unary.
int mpfr_lgamma_abs(mpfr_ptr r, mpfr_srcptr x, mpfr_rnd_t rnd) {
  int sign = 0;
  return mpfr_lgamma(r, &sign, x, rnd);
}

exact exact_of(kestle_catalogue::oracle op, long double x, long double y) {
  using kestle_catalogue::oracle;
  switch (op) {
    case oracle::acosh: return exact_of(mpfr_acosh, x);
    case oracle::asinh: return exact_of(mpfr_asinh, x);
    case oracle::atanh: return exact_of(mpfr_atanh, x);
    case oracle::cbrt: return exact_of(mpfr_cbrt, x);
    case oracle::erf: return exact_of(mpfr_erf, x);
    case oracle::erfc: return exact_of(mpfr_erfc, x);
    case oracle::expm1: return exact_of(mpfr_expm1, x);
    case oracle::gamma: return exact_of(mpfr_gamma, x);
    case oracle::hypot: return exact_of(mpfr_hypot, x, y);
    case oracle::lgamma_abs: return exact_of(mpfr_lgamma_abs, x);
    case oracle::log1p: return exact_of(mpfr_log1p, x);
    case oracle::none: break;
  }
  exact nan;  // a function without an exact operation: NaN, which no result matches but a NaN
  return nan;
}

long double correctly_rounded(const exact& v) {
  // Round to 64 bits in the long double exponent range, with subnormals:
  // a 64-bit MPFR number rounded once, then subnormalised, then converted
  // exactly.
  const mpfr_exp_t saved_min = mpfr_get_emin(), saved_max = mpfr_get_emax();
  mpfr_set_emin(-16444);  // smallest denormal 2^-16445 = 0.1b * 2^-16444
  mpfr_set_emax(16384);
  mpfr_t r;
  mpfr_init2(r, 64);
  int t = mpfr_set(r, v.get(), MPFR_RNDN);
  // The ternary value t says which way the first rounding went; mpfr_subnormalize needs it to
  // avoid rounding twice in the denormal range.
  t = mpfr_check_range(r, t, MPFR_RNDN);
  mpfr_subnormalize(r, t, MPFR_RNDN);
  const long double out = mpfr_get_ld(r, MPFR_RNDN);
  mpfr_clear(r);
  // The exponent range is MPFR state that outlives this call, so later oracle computations would
  // inherit the narrow one.
  mpfr_set_emin(saved_min);
  mpfr_set_emax(saved_max);
  return out;
}

double ulp_error(long double got, const exact& v) {
  if (mpfr_nan_p(v.get())) return std::isnan(got) ? 0.0 : std::numeric_limits<double>::infinity();
  if (std::isnan(got)) return std::numeric_limits<double>::infinity();
  const long double rounded = correctly_rounded(v);
  if (std::isinf(got) || std::isinf(rounded)) {
    return got == rounded ? 0.0 : std::numeric_limits<double>::infinity();
  }
  int e = 0;
  if (rounded == 0) {
    e = -16445;
  } else {
    std::frexp(rounded, &e);  // rounded in [2^(e-1), 2^e): ulp 2^(e-64)
    // For 1.0, frexp gives e = 1, so the ulp is 2^-63; the floor keeps denormals at 2^-16445.
    e = std::max(e - 64, -16445);
  }
  exact diff;
  mpfr_sub(diff.get(), exact(got).get(), v.get(), MPFR_RNDN);
  mpfr_mul_2si(diff.get(), diff.get(), -e, MPFR_RNDN);
  return mpfr_get_d(diff.get(), MPFR_RNDN);
}

// Special values are not singled out: a NaN on either side, or equal infinities, gives NaN.
double abs_error(long double got, const exact& v) {
  exact diff;
  mpfr_sub(diff.get(), exact(got).get(), v.get(), MPFR_RNDN);
  return std::fabs(mpfr_get_d(diff.get(), MPFR_RNDN));
}

}  // namespace kestle_test
