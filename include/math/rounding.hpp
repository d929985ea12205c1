// Rounding to integral values: round (halfway cases away from zero), trunc
// (towards zero), and round to a 64-bit integer (lround, llround).
//
// Method
//   Infinities, NaNs and the encodings the x87 rejects are rounding errors:
//   ERANGE and the largest value of the result type for x > 0, its lowest
//   otherwise (NaNs included).
//   round: |x| < 0.5 gives +0, -0 included; otherwise the integer part of |x|
//     plus its first fraction bit, so a halfway value goes away from zero.
//   trunc: the integer part, a zero keeping the sign of x.
//   lround, llround: the round value r, checked against [-2^63, 2^63 - 1];
//     outside it is a rounding error with the value chosen by the sign of x.
// All four read the integer part and the first fraction bit straight from
// the significand (below), so they do not depend on the x87 precision
// control or rounding mode and need no control-word guard.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "math/fp_bits.hpp"
#include "math/policies.hpp"
#include "math/tools.hpp"

namespace orv_kestle {
namespace math {
namespace detail {

// The encodings round and trunc see, by their exponent field:
//   0x7FFF, or a nonzero field with the integer bit clear: not finite (|x| <=
//     max fails: infinities, NaNs, rejected encodings), a rounding error;
//   below the bias (|x| < 1, denormals and pseudo-denormals included): a zero;
//   bias + 63 and above: every such value is an integer, x itself;
//   in between, |x| in [2^e, 2^(e+1)), 0 <= e <= 62: the integer part is the
//     significand shifted down by 63 - e.
// The result is built by fild of the signed 64-bit integer, negated as an
// integer when x is negative (both exact in any precision control; a nonzero
// integer, so no sign of zero is lost): the same value, and so the same
// encoding, as the comparisons and floorl/ceill steps give, without loading x
// into the x87 at all. round on [2^62, 2^63), whose result may be 2^63, loads
// the magnitude (2^63 as a constant) and negates that, also exactly.
namespace rounding_detail {
constexpr unsigned bias = fp::x87_bits::exponent_bias;
constexpr std::uint64_t two63 = std::uint64_t(1) << 63;

// Infinities, NaNs and the encodings the x87 rejects.
inline bool not_finite(const fp::x87_bits& b) noexcept {
  return b.exponent() == fp::x87_bits::max_exponent || b.is_rejected();
}

// 0 when the sign bit of x is clear, all ones when it is set.
inline std::int64_t sign_mask(const fp::x87_bits& b) noexcept {
  return static_cast<std::int64_t>(static_cast<std::int16_t>(b.sign_exponent)) >> 15;
}

// x rounded to the nearest integer, halfway away from zero, for |x| in
// [0.5, 2^62) (exponent field bias - 1 to bias + 61, the integer bit set):
// the integer part q = |x| truncated plus the first fraction bit h, negated
// for x < 0. With s = 62 - e in [1, 63] and m = 0 for x > 0, all ones for
// x < 0 (so that ~v = -v - 1):
//   ((sig >> 1) ^ m) >> s, shifted arithmetically, is q ^ m (sig >> 1 < 2^63),
//   ((sig ^ m) >> s) & 1 is h ^ (m & 1),
// and their sum is q + h for x > 0 and -q - 1 + 1 - h for x < 0. Both shifts
// wait only for s: s and m come from the sign-exponent word, the rest from
// the significand, and the shift count is taken modulo 64, so the sign bit
// need not be masked off the word for s.
inline std::int64_t rounded_below_2_62(const fp::x87_bits& b) noexcept {
  const unsigned s = (bias + 62 - b.sign_exponent) & 63;
  const std::int64_t m = sign_mask(b);
  const std::int64_t q = static_cast<std::int64_t>((b.significand >> 1) ^ static_cast<std::uint64_t>(m)) >> s;
  const std::int64_t h = static_cast<std::int64_t>(((b.significand ^ static_cast<std::uint64_t>(m)) >> s) & 1);
  return q + h;
}

// |x| rounded to the nearest integer, halfway away from zero, for |x| in
// [2^62, 2^63): the integer part plus the first fraction bit; at most 2^63.
inline std::uint64_t rounded_magnitude_2_62(const fp::x87_bits& b) noexcept {
  return (b.significand >> 1) + (b.significand & 1);
}
}  // namespace rounding_detail

// round: |x| < 0.5 gives +0 (-0 and negative values included); halfway
// values go away from zero. The signed result of [0.5, 2^62) is loaded by one
// fild, exact in any precision control and never zero; 2^63, which fild
// cannot load as a signed value, is the constant.
template <class T, class Policy>
inline T round_imp(const T& x, const Policy& pol) noexcept {
  static_assert(std::is_same<T, long double>::value, "the encoding is the x87 one");
  const fp::x87_bits b = fp::to_bits(x);
  const unsigned field = b.exponent();
  if (b.integer_bit() && field - (rounding_detail::bias - 1) < 63u) {
    return static_cast<T>(rounding_detail::rounded_below_2_62(b));
  }
  if (rounding_detail::not_finite(b)) return policies::report_rounding_error<T>(x, pol);
  if (field < rounding_detail::bias - 1) return T(0);  // denormals and pseudo-denormals included
  if (field >= rounding_detail::bias + 63) return x;   // an integer
  // [2^62, 2^63)
  const std::uint64_t m = rounding_detail::rounded_magnitude_2_62(b);
  const T r = m == rounding_detail::two63 ? 0x1p63L : static_cast<T>(static_cast<std::int64_t>(m));
  return b.sign() ? -r : r;
}

// trunc: towards zero; a zero result keeps the sign of x.
template <class T, class Policy>
inline T trunc_imp(const T& x, const Policy& pol) noexcept {
  static_assert(std::is_same<T, long double>::value, "the encoding is the x87 one");
  const fp::x87_bits b = fp::to_bits(x);
  if (rounding_detail::not_finite(b)) return policies::report_rounding_error<T>(x, pol);
  const unsigned field = b.exponent();
  if (field < rounding_detail::bias) return b.sign() ? -0.0L : 0.0L;
  if (field >= rounding_detail::bias + 63) return x;
  // |x| in [1, 2^63): the integer part, below 2^63, negated exactly as an
  // integer and loaded by one fild.
  const std::int64_t m = static_cast<std::int64_t>(b.significand >> (63 - (field - rounding_detail::bias)));
  const std::int64_t s = rounding_detail::sign_mask(b);
  return static_cast<T>((m ^ s) - s);
}

// round to the 64-bit integer type R (long or long long: the same function).
//
// The steps above, done on the encoding: the result is an integer, so
// nothing needs the x87, and the integer part and the halfway bit are read
// straight from the significand. Every argument gets the value and the report
// that the steps give:
//   not finite (|x| <= max fails: infinities, NaNs, rejected encodings):
//     rounding error, the largest value for x > 0, the lowest otherwise;
//   |x| < 0.5 (denormals and pseudo-denormals included): 0;
//   |x| in [2^e, 2^(e+1)), -1 <= e <= 62: the integer part plus the first
//     fraction bit (halfway goes away from zero); a sum of 2^63 is in range
//     only when negative;
//   |x| >= 2^63: in range only for -2^63 itself.
template <class R, class T, class Policy>
inline R round_to_int64_imp(const T& x, const Policy& pol) noexcept {
  static_assert(std::is_integral<R>::value && std::is_signed<R>::value &&
                    std::numeric_limits<R>::digits == 63,
                "a 64-bit signed result type");
  static_assert(std::is_same<T, long double>::value, "the encoding is the x87 one");
  const fp::x87_bits b = fp::to_bits(x);
  const unsigned field = b.exponent();
  if (b.integer_bit() && field - (rounding_detail::bias - 1) < 63u) {
    return static_cast<R>(rounding_detail::rounded_below_2_62(b));
  }
  if (rounding_detail::not_finite(b)) {
    return policies::report_rounding_error<R>(x, pol);  // inf, NaN, rejected: x > 0 only for +inf
  }
  if (field < rounding_detail::bias - 1) return 0;  // |x| < 0.5
  const bool negative = b.sign();
  if (field == rounding_detail::bias + 62) {
    const std::uint64_t m = rounding_detail::rounded_magnitude_2_62(b);
    if (m != rounding_detail::two63) {
      const R r = static_cast<R>(m);
      return negative ? -r : r;
    }
    if (negative) return std::numeric_limits<R>::min();
  } else if (b.sign_exponent == (fp::x87_bits::sign_mask | (rounding_detail::bias + 63)) &&
             b.significand == rounding_detail::two63) {
    return std::numeric_limits<R>::min();  // -2^63 exactly
  }
  return policies::report_rounding_error<R>(x, pol);  // out of range
}

}  // namespace detail

template <class T, class Policy>
inline typename tools::promote_args<T>::type round(const T& x, const Policy& pol) noexcept {
  return detail::round_imp(tools::promote_to<typename tools::promote_args<T>::type>(x), pol);
}

template <class T, class Policy>
inline typename tools::promote_args<T>::type trunc(const T& x, const Policy& pol) noexcept {
  return detail::trunc_imp(tools::promote_to<typename tools::promote_args<T>::type>(x), pol);
}

template <class T, class Policy>
inline long lround(const T& x, const Policy& pol) noexcept {
  return detail::round_to_int64_imp<long>(tools::promote_to<typename tools::promote_args<T>::type>(x), pol);
}

template <class T, class Policy>
inline long long llround(const T& x, const Policy& pol) noexcept {
  return detail::round_to_int64_imp<long long>(tools::promote_to<typename tools::promote_args<T>::type>(x), pol);
}

}  // namespace math
}  // namespace orv_kestle
