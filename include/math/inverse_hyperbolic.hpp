// asinh, acosh and atanh.
//
// Method
//   Each function picks a closed form by the size of its argument. The
//   textbook formulas cancel near 0 (asinh, atanh) and near 1 (acosh); there
//   a series or a log1p form is used. Above 1/sqrt(eps) the square root of
//   x^2 +- 1 is x to working precision, and x^2 would overflow long before x
//   does, so a logarithmic form without the square root is used.
//
//   asinh, x >= 0 (negative x: -asinh(-x), so asinh is exactly odd):
//     x < sqrt(eps)       x
//     sqrt(eps) <= x < eps^1/4   x - x^3/6 (the next term, 3x^5/40, is below
//                         eps/10 relative)
//     eps^1/4 <= x < 0.5  log1p(x + t), t = sqrt(1 + x^2) - 1 formed as
//                         expm1(log1p(x^2)/2): both stay accurate for tiny x^2
//     0.5 <= x <= 1/sqrt(eps)   log(x + sqrt(x^2 + 1))
//     x > 1/sqrt(eps)     log(x) + ln 2 + 1/(4x^2)
//   acosh, y = x - 1:
//     y < sqrt(eps)       sqrt(2y) (1 - y/12 + 3y^2/160)
//     x > 1/sqrt(eps)     log(x) + ln 2
//     x < 1.5             log1p(y + sqrt(y^2 + 2y))
//     otherwise           log(x + sqrt(x^2 - 1))
//   atanh:
//     |x| < sqrt(eps)     x
//     |x| < eps^1/4       x + x^3/3
//     |x| < 0.5           (log1p(x) - log1p(-x)) / 2
//     otherwise           log((1 + x)/(1 - x)) / 2; finite for every |x| < 1,
//                         the arguments 1 - 2^-64 and 1 - 2^-63 included, so
//                         only x = +-1 exactly is an overflow.
//   asinh and atanh tell the regions from the encoding (the magnitude key of
//   a normal x against the limits, the other encodings by kind). acosh
//   compares, and tells only its common case, a normal x >= 1, from the
//   encoding, which spares it the domain test.
//
//   log1p and expm1 are called where their reports are decided (log1p's
//   arguments are positive, expm1's lies in its rational form's range), so
//   their C library calls and their form are taken directly.
#pragma once

#include <cmath>
#include <cstdint>

#include "math/expm1_log1p.hpp"
#include "math/fp_bits.hpp"
#include "math/policies.hpp"
#include "math/tools.hpp"

namespace orv_kestle {
namespace math {
namespace detail {

// The long double nearest to ln 2.
constexpr long double ln_two = 0.693147180559945309417232121458176568L;

// x and -x rebuilt from x's encoding, for passing on to a C library call:
// the compiler copies such a value to the call's argument slot with integer
// moves, where x loaded into the x87 is stored there with an 80-bit store.
// atanh's two log1pl calls take their arguments so.
inline long double copy_of(const fp::x87_bits& b) noexcept { return fp::from_bits(b); }
inline long double negation_of(const fp::x87_bits& b) noexcept {
  return fp::from_bits(static_cast<std::uint16_t>(b.sign_exponent ^ fp::x87_bits::sign_mask), b.significand);
}

// The limits of asinh and atanh as magnitude keys (0.5 is half_key, in
// expm1_log1p.hpp).
constexpr fp::magnitude_key root_epsilon_key = fp::key_of(0x3FDF, 0xB504F333F9DE6484ull);
constexpr fp::magnitude_key fourth_root_epsilon_key = fp::key_of(0x3FEF, 0x9837F0518DB8A96Full);
constexpr fp::magnitude_key one_div_root_epsilon_key = fp::key_of(0x401E, 0xB504F333F9DE6485ull);
constexpr fp::magnitude_key one_key = fp::key_of(0x3FFF, 0x8000000000000000ull);
constexpr fp::magnitude_key huge_key = fp::key_of(0x5F3F, 0x8000000000000000ull);  // 2^8000
static_assert(fp::value_of(root_epsilon_key) == fp::root_epsilon &&
                  fp::value_of(fourth_root_epsilon_key) == fp::fourth_root_epsilon &&
                  fp::value_of(one_div_root_epsilon_key) == fp::one_div_root_epsilon && fp::value_of(one_key) == 1 &&
                  fp::value_of(huge_key) == 0x1p8000L,
              "limit keys");

// sqrt(1 + a) - 1 for a = x^2, eps^1/4 <= x < 0.5, without the cancellation
// of the direct form: expm1(log1p(a)/2). a is positive, so log1p's reports
// are decided, and log1p(a)/2 lies in (1.6e-10, 0.112], where expm1 is its
// rational form, a normal number about a/2 that no check reports. The
// rational reads its 80-bit coefficients (see expm1_rational).
inline long double sqrt1pm1(long double a) noexcept { return expm1_rational<long double, false>(::log1pl(a) * 0.5L); }

// asinh of v >= eps^1/4, a normal number with magnitude key k. The result is
// a normal number (within a few percent of v up to 0.5, a logarithm between
// 0.48 and 11357 beyond), so the final check cannot report.
[[gnu::always_inline]] inline long double asinh_of_magnitude(const long double& v, fp::magnitude_key k) noexcept {
  if (k < half_key) return ::log1pl(v + sqrt1pm1(v * v));
  if (k <= one_div_root_epsilon_key) return ::logl(v + ::sqrtl(v * v + 1));
  // sqrt(v^2 + 1) = v(1 + 1/(2v^2) + ...), so the log is log(2v) + 1/(4v^2).
  // The correction is below half an ulp of the log for every such v. It is
  // left out from 2^8000 on, below 2^8191, where v(4v) would overflow or its
  // reciprocal become denormal and raise flags for a normal result. Left out
  // without a branch, which arguments of mixed sizes would often miss: there
  // the correction is formed on w = 1 instead of v (w = v*a + b, a and b 1
  // and 0 or 0 and 1, each step exact) and multiplied by 0, so the sum adds
  // +0 to the log, which gives the log's own bits and raises nothing.
  static const float a[2] = {1.0f, 0.0f};
  static const float b[2] = {0.0f, 1.0f};
  const bool huge = k >= huge_key;
  const long double w = v * a[huge] + b[huge];
  return (::logl(v) + ln_two) + (1 / (w * (4 * w))) * a[huge];
}

// asinh with the final result check, which can report only +-inf and a
// denormal x, each its own result.
template <class T, class Policy>
T asinh_imp(const T& x, const Policy&) {
  const fp::x87_bits b = fp::to_bits(x);
  if (__builtin_expect(b.is_normal_encoding(), 1)) {
    const fp::magnitude_key k = b.key();
    if (k < root_epsilon_key) return x;
    if (k < fourth_root_epsilon_key) return x + ((x * x) * x) / (-6);
    // asinh(-v) = -asinh(v): the form of |x|, its sign given by a product
    // with +-1 (exact, and raising nothing for these normal results), not by
    // a branch on the sign, which random signs would miss half the time.
    static const float sign_of[2] = {1.0f, -1.0f};
    const long double v = __builtin_fabsl(x);
    return asinh_of_magnitude(v, k) * sign_of[b.sign()];
  }
  if (b.is_infinity()) {
    // The large-argument form without its correction, log(|x|) + ln 2,
    // checked (ERANGE), with x's sign. log(+inf) is +inf exactly, raising
    // nothing and setting no errno (C's Annex F), so logl is not called for
    // it: the magnitude itself is that value.
    if (!b.sign()) return policies::check_final_result(x + ln_two);
    return -policies::check_final_result(-x + ln_two);
  }
  if (b.is_zero()) return x;
  if (b.is_denormal_or_pseudo()) return policies::check_final_result(x);
  // A NaN, quieted by x + x, which keeps the payload and raises invalid for
  // a signalling one; an encoding the x87 rejects (an unnormal, a
  // pseudo-infinity or a pseudo-NaN) is no value to hand back, and x + x
  // turns it into the x87's default NaN, raising invalid, as the other
  // functions' arithmetic does.
  return b.is_quiet_nan() ? x : x + x;
}

// acosh with the final result check. A normal x >= 1 is told from the
// encoding and skips the domain test; for it the check cannot report (the
// result is 0 at 1, at least sqrt(2^-62) above, and below 11357) and is not
// made. The log1p form's argument is positive, so log1p's reports are
// decided and log1pl is called directly.
template <class T, class Policy>
T acosh_imp(const T& x, const Policy& pol) {
  const fp::x87_bits b = fp::to_bits(x);
  // Sign clear, exponent field from that of 1 to 0x7FFE, integer bit set: one
  // range test and one bit, combined so that the other arguments cost one
  // branch on the way to the domain test.
  constexpr unsigned one = fp::x87_bits::exponent_bias;
  const bool normal_from_one =
      static_cast<std::uint16_t>(b.sign_exponent - one) <= fp::x87_bits::max_finite_exponent - one;
  if (__builtin_expect(!(normal_from_one & b.integer_bit()), 0)) {
    if (__builtin_isless(x, 1)) return policies::report_domain_error<T>(pol);  // -inf included; quiet
  }
  const T y = x - 1;
  // Written so that a NaN takes the series, which gives NaN; the comparison
  // is quiet.
  if (!__builtin_isgreaterequal(y, fp::root_epsilon)) {
    return ::sqrtl(y + y) * ((1 + y / (-12)) + (y * (3 * y)) / 160);
  }
  // sqrt(x^2 - 1) = x to working precision. +inf is the one argument whose
  // result the check reports.
  if (x > fp::one_div_root_epsilon) {
    const T r = ::logl(x) + ln_two;
    return b.is_infinity() ? policies::check_final_result(r) : r;
  }
  if (x < 1.5L) return ::log1pl(y + ::sqrtl(y * y + (y + y)));
  return ::logl(x + ::sqrtl(x * x - 1));
}

// atanh with the final result check, which can report only a denormal x, its
// own result (the overflows at +-1 are returned as reported). Every other
// result is a normal number or a zero or a NaN: x itself below sqrt(eps),
// and beyond a normal number between 3.3e-10 and 22.6 in magnitude
// (log(2^65)/2 at 1 - 2^-64). The log1p form's arguments x and -x lie in
// (-0.5, 0.5), so log1p's reports are decided and log1pl is called directly.
template <class T, class Policy>
T atanh_imp(const T& x, const Policy& pol) {
  static const char* const function = "orv_kestle::math::atanh<%1%>(%1%)";
  (void)function;  // the errno policy formats no messages
  const fp::x87_bits b = fp::to_bits(x);
  if (__builtin_expect(b.is_normal_encoding(), 1)) {
    const fp::magnitude_key k = b.key();
    if (k < root_epsilon_key) return x;
    if (k < fourth_root_epsilon_key) return x + ((x * x) * x) / 3;
    if (k < half_key) return (::log1pl(copy_of(b)) - ::log1pl(negation_of(b))) * 0.5L;
    if (k < one_key) return ::logl((x + 1) / (1 - x)) * 0.5L;
    // Only the poles themselves overflow: at 1 - 2^-64 the quotient form
    // gives log(2^65)/2 = 22.53 to within an ulp of the true value.
    if (k == one_key) {
      const T r = policies::report_overflow_error<T>(pol);
      return b.sign() ? -r : r;
    }
    return policies::report_domain_error<T>(pol);
  }
  if (b.is_zero()) return x;
  if (b.is_denormal_or_pseudo()) return policies::check_final_result(x);
  if (b.is_infinity()) return policies::report_domain_error<T>(pol);
  // A NaN, quieted by x + x where it is signalling (which raises invalid);
  // an encoding the x87 rejects becomes the default NaN the same way.
  return b.is_quiet_nan() ? x : x + x;
}

}  // namespace detail

template <class T, class Policy>
inline typename tools::promote_args<T>::type asinh(const T& x, const Policy& pol) {
  return detail::asinh_imp(x, pol);
}

template <class T, class Policy>
inline typename tools::promote_args<T>::type acosh(const T& x, const Policy& pol) {
  return detail::acosh_imp(x, pol);
}

template <class T, class Policy>
inline typename tools::promote_args<T>::type atanh(const T& x, const Policy& pol) {
  return detail::atanh_imp(x, pol);
}

}  // namespace math
}  // namespace orv_kestle
