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
//   in between, |x| in [2^e, 2^(e+1)), 0 <= e <= 62: the fraction is the low
//     63 - e bits of the significand.
// The result is built on the encoding and loaded once (fp::from_bits): its
// integer part keeps x's exponent and integer bit, so clearing the fraction
// bits gives the same encoding as an exact fild of the integer, without
// loading x into the x87 at all. The regimes are chosen by selects on the
// encoding, not by branches: on arguments as mixed as a user's data a
// predictor would miss about one choice in two. Only the rounding error of a
// value that is not finite is a branch, taken for infinities and NaNs alone.
namespace rounding_detail {
constexpr unsigned bias = fp::x87_bits::exponent_bias;
constexpr std::uint64_t two63 = std::uint64_t(1) << 63;

// c ? if_true : if_false by one cmov. Written in asm because both compilers
// turn a plain conditional of the regimes back into branches, which random
// arguments mispredict; the asm also keeps them from seeing that the two
// values need not both be computed.
inline std::uint64_t select(bool c, std::uint64_t if_true, std::uint64_t if_false) noexcept {
  __asm__("testb %1, %1\n\tcmovnz %2, %0" : "+r"(if_false) : "q"(c), "r"(if_true) : "cc");
  return if_false;
}

// Infinities, NaNs and the encodings the x87 rejects: a nonzero exponent
// field that is all ones or lacks the integer bit. Computed as one value, for
// one branch that finite values never take: written with the encoding's tests,
// the compilers split it into a test of a zero field that zeros and denormals
// take one way and the other finite values the other. For a 15-bit field f,
// (f + 0x7FFF) >> 15 is f != 0 and (f + 1) >> 15 is f == 0x7FFF.
inline bool not_finite(const fp::x87_bits& b) noexcept {
  const unsigned f = b.exponent();
  const unsigned no_integer_bit = unsigned(~b.significand >> 63);
  unsigned r = ((f + 0x7FFF) >> 15) & (((f + 1) >> 15) | no_integer_bit);
  __asm__("" : "+r"(r));
  return r != 0;
}

// The unbiased exponent e of a finite x, |x| in [2^e, 2^(e+1)).
inline int exponent_of(const fp::x87_bits& b) noexcept { return int(b.exponent()) - int(bias); }

// 0 when the sign bit of x is clear, all ones when it is set.
inline std::int64_t sign_mask(const fp::x87_bits& b) noexcept {
  return static_cast<std::int64_t>(static_cast<std::int16_t>(b.sign_exponent)) >> 15;
}

// x rounded to the nearest integer, halfway away from zero, as a 64-bit
// two's-complement word, for |x| in [0.5, 2^63) (exponent field bias - 1 to
// bias + 62, the integer bit set): the integer part q = |x| truncated plus the
// first fraction bit h, negated for x < 0. With s = 62 - e in [0, 63] and
// m = 0 for x > 0, all ones for x < 0 (so that ~v = -v - 1):
//   ((sig >> 1) ^ m) >> s, shifted arithmetically, is q ^ m (sig >> 1 < 2^63),
//   ((sig ^ m) >> s) & 1 is h ^ (m & 1),
// and their sum is q + h for x > 0 and -q - 1 + 1 - h for x < 0. Both shifts
// wait only for s: s and m come from the sign-exponent word, the rest from
// the significand, and the shift count is taken modulo 64, so the sign bit
// need not be masked off the word for s. The sum is taken modulo 2^64: q + h
// = 2^63, which only [2^62, 2^63) reaches, is the word 2^63, in range only for
// x < 0.
inline std::uint64_t rounded_word(const fp::x87_bits& b) noexcept {
  const unsigned s = (bias + 62 - b.sign_exponent) & 63;
  const std::uint64_t m = static_cast<std::uint64_t>(sign_mask(b));
  const std::uint64_t q = static_cast<std::uint64_t>(static_cast<std::int64_t>((b.significand >> 1) ^ m) >> s);
  const std::uint64_t h = ((b.significand ^ m) >> s) & 1;
  return q + h;
}

// The encoding of round(x) for a finite x the x87 accepts. For |x| in
// [0.5, 2^63), adding half a unit of the integer part, 2^(62 - e) in the
// significand, and clearing the 63 - e fraction bits rounds halfway away from
// zero; a carry out of the significand means the sum reached 2^(e+1), which
// is then the result exactly: the integer bit alone, one binade up. |x| < 0.5
// gives +0 whatever the sign of x, and from 2^63 on x is its own result.
inline fp::x87_bits rounded_encoding(const fp::x87_bits& b) noexcept {
  const int e = exponent_of(b);
  const std::uint64_t half = std::uint64_t(1) << ((62 - e) & 63);
  const std::uint64_t sum = b.significand + half;
  const bool carry = sum < half;
  // half << 1 is 0 for e = -1, where the carry is certain.
  const std::uint64_t integer_part = sum & ~((half << 1) - 1);
  const bool integer = e > 62, tiny = e < -1;
  std::uint64_t significand = select(carry, two63, integer_part);
  std::uint64_t sign_exponent = b.sign_exponent + std::uint64_t(carry);
  significand = select(integer, b.significand, significand);
  sign_exponent = select(integer, b.sign_exponent, sign_exponent);
  significand = select(tiny, 0, significand);
  sign_exponent = select(tiny, 0, sign_exponent);
  return {significand, static_cast<std::uint16_t>(sign_exponent)};
}

// The encoding of trunc(x) for a finite x the x87 accepts: the 63 - e
// fraction bits cleared for |x| in [1, 2^63), x itself from 2^63 on, and the
// zero of x's sign below 1.
inline fp::x87_bits truncated_encoding(const fp::x87_bits& b) noexcept {
  const int e = exponent_of(b);
  const std::uint64_t integer_part = b.significand & (~std::uint64_t(0) << ((63 - e) & 63));
  const bool tiny = e < 0;
  std::uint64_t significand = select(e > 62, b.significand, integer_part);
  significand = select(tiny, 0, significand);
  const std::uint64_t sign_exponent = select(tiny, b.sign_exponent & fp::x87_bits::sign_mask, b.sign_exponent);
  return {significand, static_cast<std::uint16_t>(sign_exponent)};
}
}  // namespace rounding_detail

// round: |x| < 0.5 gives +0 (-0 and negative values included); halfway
// values go away from zero.
template <class T, class Policy>
inline T round_imp(const T& x, const Policy& pol) noexcept {
  static_assert(std::is_same<T, long double>::value, "the encoding is the x87 one");
  const fp::x87_bits b = fp::to_bits(x);
  if (__builtin_expect(rounding_detail::not_finite(b), 0)) return policies::report_rounding_error<T>(x, pol);
  return fp::from_bits(rounding_detail::rounded_encoding(b));
}

// trunc: towards zero; a zero result keeps the sign of x.
template <class T, class Policy>
inline T trunc_imp(const T& x, const Policy& pol) noexcept {
  static_assert(std::is_same<T, long double>::value, "the encoding is the x87 one");
  const fp::x87_bits b = fp::to_bits(x);
  if (__builtin_expect(rounding_detail::not_finite(b), 0)) return policies::report_rounding_error<T>(x, pol);
  return fp::from_bits(rounding_detail::truncated_encoding(b));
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
// The in-range results are selected, not branched to, as in round; the
// rounding errors are the one branch, not taken on values in range.
template <class R, class T, class Policy>
inline R round_to_int64_imp(const T& x, const Policy& pol) noexcept {
  static_assert(std::is_integral<R>::value && std::is_signed<R>::value &&
                    std::numeric_limits<R>::digits == 63,
                "a 64-bit signed result type");
  static_assert(std::is_same<T, long double>::value, "the encoding is the x87 one");
  const fp::x87_bits b = fp::to_bits(x);
  const int e = rounding_detail::exponent_of(b);
  const std::uint64_t v = rounding_detail::rounded_word(b);
  const bool minus_two63 = (b.sign_exponent == (fp::x87_bits::sign_mask | (rounding_detail::bias + 63))) &
                           (b.significand == rounding_detail::two63);
  const bool out_of_range = ((e > 62) & !minus_two63) | ((e == 62) & !b.sign() & (v == rounding_detail::two63));
  bool error = rounding_detail::not_finite(b) | out_of_range;
  __asm__("" : "+r"(error));  // one branch for both reports
  if (__builtin_expect(error, 0)) {
    return policies::report_rounding_error<R>(x, pol);  // the largest value for x > 0, the lowest otherwise
  }
  // Outside [0.5, 2^63) the in-range result depends on e alone: -2^63
  // itself, or 0 below 0.5. It is chosen while v is still being formed, so
  // that v waits for one select only.
  const bool huge = e > 62;
  const std::uint64_t outside = rounding_detail::select(huge, rounding_detail::two63, 0);
  return static_cast<R>(rounding_detail::select(huge | (e < -1), outside, v));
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
