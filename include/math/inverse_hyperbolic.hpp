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
//     x > 1/sqrt(eps)     log(x) + ln 2 + 1/(4x^2)
//     eps^1/4 <= x < 0.5  log1p(x + t), t = sqrt(1 + x^2) - 1 formed as
//                         expm1(log1p(x^2)/2): both stay accurate for tiny x^2
//     0.5 <= x            log(x + sqrt(x^2 + 1))
//     sqrt(eps) <= x < eps^1/4   x - x^3/6 (the next term, 3x^5/40, is below
//                         eps/10 relative)
//     x < sqrt(eps)       x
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
#pragma once

#include <cmath>
#include <cstdint>

#include "math/fp_environment.hpp"
#include "math/expm1_log1p.hpp"
#include "math/fp_bits.hpp"
#include "math/policies.hpp"
#include "math/tools.hpp"

namespace orv_kestle {
namespace math {
namespace detail {

// The long double nearest to ln 2.
constexpr long double ln_two = 0.693147180559945309417232121458176568L;

// x, a NaN or an encoding the x87 rejects, as a result: a signalling NaN
// (exponent all ones, integer bit set, quiet bit 62 clear, some lower bit set)
// quieted by x + x, which keeps the payload and raises invalid; an encoding
// the x87 rejects (an unnormal, a pseudo-infinity or a pseudo-NaN) is no value
// to hand back, and x + x turns it into the x87's default NaN, raising
// invalid, as the other functions' arithmetic does; a quiet NaN as it is. Out
// of line: reading the encoding needs x in memory, and the store would
// otherwise be made on every path.
[[gnu::noinline, gnu::cold]] inline long double quiet_if_signalling(long double x) noexcept {
  const fp::x87_bits b = fp::to_bits(x);  // read where the argument lies, no copy
  constexpr std::uint64_t integer_bit = std::uint64_t(1) << 63, quiet_bit = std::uint64_t(1) << 62;
  const bool signalling = (b.sign_exponent & 0x7FFF) == 0x7FFF &&
                          (b.significand & (integer_bit | quiet_bit)) == integer_bit && b.significand != integer_bit;
  return signalling || b.is_rejected() ? x + x : x;
}

// Whether an encoding with the exponent all ones and the integer bit set is a
// signalling NaN: quiet bit (62) clear, and not the infinity.
inline bool is_signalling(const fp::x87_bits& b) noexcept {
  constexpr std::uint64_t quiet_bit = std::uint64_t(1) << 62;
  return (b.significand & quiet_bit) == 0 && b.significand != fp::x87_bits::integer_bit_mask;
}

// x and -x rebuilt from x's encoding, for passing on to a C library call:
// the compiler copies such a value to the call's argument slot with integer
// moves, where x loaded into the x87 is stored there with an 80-bit store.
// For atanh's two log1pl calls, whose arguments are nothing else, that
// measures faster.
inline long double copy_of(const fp::x87_bits& b) noexcept { return fp::from_bits(b); }
inline long double negation_of(const fp::x87_bits& b) noexcept {
  return fp::from_bits(static_cast<std::uint16_t>(b.sign_exponent ^ fp::x87_bits::sign_mask), b.significand);
}

// The limits of asinh and atanh as magnitude keys (expm1_log1p.hpp).
constexpr fp::magnitude_key root_epsilon_key = fp::key_of(0x3FDF, 0xB504F333F9DE6484ull);
constexpr fp::magnitude_key fourth_root_epsilon_key = fp::key_of(0x3FEF, 0x9837F0518DB8A96Full);
constexpr fp::magnitude_key one_div_root_epsilon_key = fp::key_of(0x401E, 0xB504F333F9DE6485ull);
constexpr fp::magnitude_key one_key = fp::key_of(0x3FFF, 0x8000000000000000ull);
static_assert(fp::value_of(root_epsilon_key) == fp::root_epsilon &&
                  fp::value_of(fourth_root_epsilon_key) == fp::fourth_root_epsilon &&
                  fp::value_of(one_div_root_epsilon_key) == fp::one_div_root_epsilon && fp::value_of(one_key) == 1,
              "limit keys");

// sqrt(1 + a) - 1 without the cancellation of the direct form for small a.
template <class T, class Policy>
inline T sqrt1pm1_imp(T a, const Policy& pol) {
  if (std::fabs(a) > 0.75L) return ::sqrtl(1 + a) - 1;
  return policies::check_final_result(
      expm1_imp(math::log1p(a, pol) * 0.5L, tools::precision_tag64(), pol));
}

// asinh's log1p form for eps^1/4 <= x < 0.5, out of line: log1p reads its
// arguments' encodings from memory, and those address-taken temporaries would
// otherwise give every path of asinh a stack-protector frame. x^2 < 0.25, so
// the square-root step takes its expm1 form.
template <class T, class Policy>
[[gnu::noinline]] T asinh_log1p_form(T x, const Policy& pol) {
  const T t = sqrt1pm1_imp(x * x, pol);
  return math::log1p(x + t, pol);
}

// asinh with the final result check inside: a negative argument is computed
// from its magnitude, whose result is checked before it is negated.
template <class T, class Policy>
T asinh_imp(T x, const Policy& pol) {
  // Quiet comparisons: a quiet NaN raises nothing on its way to the end.
  if (__builtin_isgreaterequal(x, fp::fourth_root_epsilon)) {
    if (x > fp::one_div_root_epsilon) {
      // sqrt(x^2 + 1) = x(1 + 1/(2x^2) + ...), so the log is log(2x) +
      // 1/(4x^2). The correction is below half an ulp of the log for every
      // such x; from 2^8000 on, where x(4x) would overflow or its reciprocal
      // fall near the denormals and raise flags for a normal result, it is
      // left out.
      if (x >= 0x1p8000L) return ::logl(x) + ln_two;
      return (::logl(x) + ln_two) + 1 / (x * (4 * x));
    }
    if (x < 0.5L) return asinh_log1p_form(x, pol);
    return ::logl(x + ::sqrtl(x * x + 1));
  }
  if (__builtin_islessequal(x, -fp::fourth_root_epsilon)) return -policies::check_final_result(asinh_imp(-x, pol));
  // |x| < eps^1/4, zeros and NaN: the odd series, or x itself below sqrt(eps);
  // both comparisons are false for a NaN, which is returned, a signalling
  // one quieted (an encoding the x87 rejects becomes the default NaN).
  if (__builtin_isgreaterequal(std::fabs(x), fp::root_epsilon)) return x + ((x * x) * x) / (-6);
  if (x != x) return quiet_if_signalling(x);
  return x;
}

// asinh of a normal v >= eps^1/4 with magnitude key k: the forms of asinh_imp,
// without its comparisons (decided by k) and without the checks and reports
// that cannot fire (see asinh below). x^2 < 0.25 in the log1p form, so the
// square-root step takes its expm1 form, on log1p(x^2)/2 in (1.6e-10, 0.112]:
// the rational one.
[[gnu::always_inline]] inline long double asinh_of_magnitude(const long double& v, fp::magnitude_key k) noexcept {
  if (k < half_key) return ::log1pl(v + expm1_rational(::log1pl(v * v) * 0.5L));
  if (k <= one_div_root_epsilon_key) return ::logl(v + ::sqrtl(v * v + 1));
  if (v >= 0x1p8000L) return ::logl(v) + ln_two;
  return (::logl(v) + ln_two) + 1 / (v * (4 * v));
}

template <class T, class Policy>
T acosh_imp(T x, const Policy& pol) {
  if (__builtin_isless(x, 1)) return policies::report_domain_error<T>(pol);  // -inf included
  const T y = x - 1;
  // Written so that a NaN takes the series, which gives NaN; both
  // comparisons are quiet.
  if (!__builtin_isgreaterequal(y, fp::root_epsilon)) {
    return ::sqrtl(y + y) * ((1 + y / (-12)) + (y * (3 * y)) / 160);
  }
  if (x > fp::one_div_root_epsilon) return ::logl(x) + ln_two;  // sqrt(x^2 - 1) = x to working precision
  if (x < 1.5L) return math::log1p(y + ::sqrtl(y * y + (y + y)), pol);
  return ::logl(x + ::sqrtl(x * x - 1));
}

// atanh's log1p form, out of line: log1p reads its argument's encoding from
// memory, and the stored -x, an address-taken temporary, would otherwise give
// every path of atanh a stack-protector frame and a store of x.
template <class T, class Policy>
[[gnu::noinline]] T atanh_log1p_form(T x, const Policy& pol) {
  return (math::log1p(x, pol) - math::log1p(-x, pol)) * 0.5L;
}

template <class T, class Policy>
T atanh_imp(T x, const Policy& pol) {
  static const char* const function = "orv_kestle::math::atanh<%1%>(%1%)";
  (void)function;  // the errno policy formats no messages
  // Quiet comparisons: a quiet NaN raises nothing.
  if (__builtin_isless(x, -1) || __builtin_isgreater(x, 1)) return policies::report_domain_error<T>(pol);  // +-inf included
  // Only the poles themselves overflow: at 1 - 2^-64 the quotient form below
  // gives log(2^65)/2 = 22.53 to within an ulp of the true value.
  if (x == -1) return -policies::report_overflow_error<T>(pol);
  if (x == 1) return policies::report_overflow_error<T>(pol);
  const T a = std::fabs(x);
  if (!__builtin_isgreaterequal(a, fp::root_epsilon)) {
    if (x != x) return quiet_if_signalling(x);  // a NaN as it is but quiet; a rejected encoding the default NaN
    return x;
  }
  if (a < fp::fourth_root_epsilon) return x + ((x * x) * x) / 3;
  if (a < 0.5L) return atanh_log1p_form(x, pol);
  return ::logl((x + 1) / (1 - x)) * 0.5L;
}

}  // namespace detail

// asinh with the final check. A normal argument and the special values are
// sorted on the encoding and go straight to their form, with x read where
// the caller put it; the rest (denormals, encodings the x87 rejects) take the
// steps above as they are. On a normal argument no check can report: the
// result is a normal number (x itself below sqrt(eps), within a few percent
// of x up to 0.5, a logarithm between 0.48 and 11357 beyond), and so is every
// intermediate value that the steps check: the expm1 value, about x^2/2 for
// x^2 in [3.3e-10, 0.25), and asinh of the magnitude of a negative argument.
// The reports inside log1p are decided too: its arguments, x^2 and x + t, are
// positive. For the same reason the square-root step takes its expm1 form
// without asking.
template <class T, class Policy>
inline typename tools::promote_args<T>::type asinh(const T& x, const Policy& pol) {
  const fp::x87_bits b = fp::to_bits(x);
  if (__builtin_expect(b.is_normal_encoding(), 1)) {
    const fp::magnitude_key k = fp::key_of(b);
    if (k < detail::root_epsilon_key) return x;
    if (k < detail::fourth_root_epsilon_key) return x + ((x * x) * x) / (-6);
    if (!b.sign()) return detail::asinh_of_magnitude(x, k);
    return -detail::asinh_of_magnitude(-x, k);
  }
  if (b.exponent() == fp::x87_bits::max_exponent && b.integer_bit()) {
    if (b.significand != fp::x87_bits::integer_bit_mask) return detail::is_signalling(b) ? x + x : x;  // NaN
    // +-inf: the large-argument form without its correction, log(inf) + ln 2,
    // checked; -inf through its magnitude, checked before and after the
    // sign. A check of -r reports exactly when one of r does, and the same
    // ERANGE, so the two are made as one. log(+inf) is +inf exactly, raising
    // nothing and setting no errno (C's Annex F), so logl is not called for
    // it: the magnitude itself is that value.
    if (!b.sign()) return policies::check_final_result(x + detail::ln_two);
    return -policies::check_final_result(-x + detail::ln_two);
  }
  if (b.exponent() == 0 && b.significand == 0) return x;  // +-0
  return policies::check_final_result(detail::asinh_imp(x, pol));
}

// A normal argument at or above 1 is told from the encoding and goes straight
// to the forms of acosh_imp (the same operations), without its domain test and
// without the final check, which cannot report there: the result is 0 at 1,
// at least sqrt(2^-62) above, and below 11357. The log1p form's argument is
// positive, so log1p's reports are decided too and log1pl is called directly.
template <class T, class Policy>
inline typename tools::promote_args<T>::type acosh(const T& x, const Policy& pol) {
  const fp::x87_bits b = fp::to_bits(x);
  // Sign clear, exponent field from that of 1 to 0x7FFE, integer bit set: one
  // range test and one bit, combined so that the other arguments cost one
  // branch on the way to the steps.
  const bool at_least_one = static_cast<std::uint16_t>(b.sign_exponent - 0x3FFF) < 0x3FFF;
  if (__builtin_expect(at_least_one & b.integer_bit(), 1)) {
    const T y = x - 1;
    if (y < fp::root_epsilon) return ::sqrtl(y + y) * ((1 + y / (-12)) + (y * (3 * y)) / 160);
    if (x > fp::one_div_root_epsilon) return ::logl(x) + detail::ln_two;
    if (x < 1.5L) return ::log1pl(y + ::sqrtl(y * y + (y + y)));
    return ::logl(x + ::sqrtl(x * x - 1));
  }
  return policies::check_final_result(detail::acosh_imp(x, pol));
}

// The overflow results at +-1 pass the check too; it reports ERANGE again.
//
// A normal argument below 1 in magnitude is sorted on its encoding and goes
// straight to its form, without the domain and pole tests (decided by the
// magnitude) or the final check, which cannot report there: the result is x
// itself below sqrt(eps), and beyond a normal number between 3.3e-10 and 22.6
// in magnitude (log(2^65)/2 at 1 - 2^-64). The log1p reports are decided as
// well: x and -x lie in (-0.5, 0.5).
template <class T, class Policy>
inline typename tools::promote_args<T>::type atanh(const T& x, const Policy& pol) {
  const fp::x87_bits b = fp::to_bits(x);
  if (__builtin_expect(b.is_normal_encoding(), 1)) {
    const fp::magnitude_key k = fp::key_of(b);
    if (k < detail::root_epsilon_key) return x;
    if (k < detail::fourth_root_epsilon_key) return x + ((x * x) * x) / 3;
    if (k < detail::half_key) return (::log1pl(detail::copy_of(b)) - ::log1pl(detail::negation_of(b))) * 0.5L;
    if (k < detail::one_key) return ::logl((x + 1) / (1 - x)) * 0.5L;
  }
  return policies::check_final_result(detail::atanh_imp(x, pol));
}

}  // namespace math
}  // namespace orv_kestle
