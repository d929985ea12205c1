// Rounding to integral values: round (halfway cases away from zero), trunc
// (towards zero), and round to a 64-bit integer (lround, llround).
//
// Method
//   Non-finite arguments fail the test |x| <= largest finite (a NaN fails
//   every comparison) and are rounding errors: ERANGE and the largest value of
//   the result type for x > 0, its lowest otherwise (NaNs included).
//   round: (-0.5, 0.5) gives +0, -0 included; x is compared with 0.5 directly,
//     so the largest value below 0.5 stays below it. Beyond that
//     c = ceill(x) for x > 0 and f = floorl(x) for x <= -0.5; the distance to
//     x is exact (Sterbenz: c <= 2x, f >= 2x), and only a distance above 0.5
//     steps back towards zero, so a halfway value goes away from zero.
//   trunc: floorl for x >= 0 (so -0 stays -0), ceill below.
//   lround, llround: the round value r, checked against [-2^63, 2^63 - 1];
//     outside it is a rounding error with the value chosen by the sign of x.
//     Both limits are exact long doubles, so the check and the conversion of
//     an in-range r are exact.
// floorl and ceill see finite arguments only.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "math/exact_ops.hpp"
#include "math/fp_bits.hpp"
#include "math/policies.hpp"
#include "math/tools.hpp"

namespace orv_kestle {
namespace math {
namespace detail {

// x rounded to the nearest integer, halfway away from zero; x finite and
// outside (-0.5, 0.5).
template <class T>
inline T round_beyond_half(T x) noexcept {
  if (x > 0) {
    const T c = fp::ceil(x);
    return c - x > 0.5L ? c - 1 : c;
  }
  const T f = fp::floor(x);
  return x - f > 0.5L ? f + 1 : f;
}

template <class T, class Policy>
inline T round_imp(T x, const Policy& pol) noexcept {
  if (!(std::fabs(x) <= fp::max_value)) return policies::report_rounding_error<T>(x, pol);
  if (x > -0.5L && x < 0.5L) return T(0);
  return round_beyond_half(x);
}

template <class T, class Policy>
inline T trunc_imp(T x, const Policy& pol) noexcept {
  if (!(std::fabs(x) <= fp::max_value)) return policies::report_rounding_error<T>(x, pol);
  if (x >= 0) return fp::floor(x);
  return fp::ceil(x);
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
//   |x| in [2^e, 2^(e+1)), 0 <= e <= 62 (or e = -1): the integer part plus the
//     first fraction bit (halfway goes away from zero); a sum of 2^63 is in
//     range only when negative;
//   |x| >= 2^63: in range only for -2^63 itself.
template <class R, class T, class Policy>
inline R round_to_int64_imp(T x, const Policy& pol) noexcept {
  static_assert(std::is_integral<R>::value && std::is_signed<R>::value &&
                    std::numeric_limits<R>::digits == 63,
                "a 64-bit signed result type");
  static_assert(std::is_same<T, long double>::value, "the encoding is the x87 one");
  const fp::x87_bits b = fp::to_bits(x);
  const unsigned field = b.exponent();
  const bool negative = b.sign();
  if (field == fp::x87_bits::max_exponent || b.is_rejected()) {
    return policies::report_rounding_error<R>(x, pol);  // inf, NaN, rejected: x > 0 only for +inf
  }
  constexpr unsigned bias = fp::x87_bits::exponent_bias;
  if (field < bias - 1) return 0;  // |x| < 0.5
  const int e = static_cast<int>(field) - static_cast<int>(bias);
  constexpr std::uint64_t two63 = std::uint64_t(1) << 63;
  std::uint64_t magnitude;
  if (e < 0) {
    magnitude = 1;  // [0.5, 1)
  } else if (e <= 62) {
    magnitude = (b.significand >> (63 - e)) + ((b.significand >> (62 - e)) & 1);
  } else if (e == 63 && negative && b.significand == two63) {
    magnitude = two63;  // -2^63 exactly
  } else {
    return policies::report_rounding_error<R>(x, pol);
  }
  if (magnitude == two63) {
    if (!negative) return policies::report_rounding_error<R>(x, pol);
    return std::numeric_limits<R>::min();
  }
  const R m = static_cast<R>(magnitude);
  return negative ? -m : m;
}

}  // namespace detail

template <class T, class Policy>
inline typename tools::promote_args<T>::type round(T x, const Policy& pol) noexcept {
  return detail::round_imp(static_cast<typename tools::promote_args<T>::type>(x), pol);
}

template <class T, class Policy>
inline typename tools::promote_args<T>::type trunc(T x, const Policy& pol) noexcept {
  return detail::trunc_imp(static_cast<typename tools::promote_args<T>::type>(x), pol);
}

template <class T, class Policy>
inline long lround(T x, const Policy& pol) noexcept {
  return detail::round_to_int64_imp<long>(static_cast<typename tools::promote_args<T>::type>(x), pol);
}

template <class T, class Policy>
inline long long llround(T x, const Policy& pol) noexcept {
  return detail::round_to_int64_imp<long long>(static_cast<typename tools::promote_args<T>::type>(x), pol);
}

}  // namespace math
}  // namespace orv_kestle
