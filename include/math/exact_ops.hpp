// Exact operations of the C library, inline: floor, ceil, frexp, ldexp, and
// the conversion of an integral value to a 64-bit integer.
//
// Each gives the same bits and leaves errno as the C library's function does,
// for every encoding it is given; only the floating-point flags may differ,
// which none of their users promises anything about (tgamma and lgamma hide
// them). They replace calls whose cost is mostly not arithmetic: the
// platform's floorl and ceill save and reload the whole x87 environment to
// change the rounding mode for one frndint, frexpl and ldexpl are out-of-line
// calls, and a C cast to an integer changes the x87 control word twice.
//
// Encodings the x87 arithmetic rejects (a nonzero exponent with the integer
// bit clear) and NaNs give x + x in floor and ceil, as the C library does: the
// default NaN for the former, the quieted NaN for the latter. frexp computes
// normal and denormal arguments itself, ldexp normal arguments with normal
// results; everything else goes to the C library.
#pragma once

#include <cmath>
#include <cstdint>

#include "math/fp_bits.hpp"

namespace orv_kestle {
namespace math {
namespace fp {

namespace exact_detail {
// Rounds x towards minus infinity (Down = true) or plus infinity.
//
// Done on the encoding, so that the result does not depend on the x87
// precision control (arithmetic such as (|x| + 2^63) - 2^63 would round to
// the caller's 53 or 24 bits): the integer part is read from the
// significand, stepped by one in the integers where the direction says so,
// and loaded with fild, which is exact in any precision; the sign is put back
// by negation, also exact. Building the result from its encoding would
// instead reload it from two smaller stores, which the processor cannot
// forward.
template <bool Down>
inline long double round_to_integer(long double x) noexcept {
  const x87_bits b = to_bits(x);
  const unsigned field = b.exponent();
  if (field == x87_bits::max_exponent || b.is_rejected()) return x + x;   // NaN, inf, rejected
  if (field == 0 && b.significand == 0) return x;                         // +-0
  const bool negative = b.sign();
  if (field < x87_bits::exponent_bias) {
    // 0 < |x| < 1, denormals and pseudo-denormals included.
    if (Down) return negative ? -1.0L : 0.0L;
    return negative ? -0.0L : 1.0L;
  }
  const unsigned e = field - x87_bits::exponent_bias;  // |x| in [2^e, 2^(e+1))
  if (e >= 63) return x;                     // every such value is an integer
  const std::uint64_t fraction_bits = (std::uint64_t(1) << (63 - e)) - 1;
  if ((b.significand & fraction_bits) == 0) return x;
  std::uint64_t m = b.significand >> (63 - e);  // trunc(|x|) < 2^63
  if (negative == Down) ++m;                    // away from zero; at most 2^63
  const long double r = static_cast<long double>(m);
  return negative ? -r : r;
}
}  // namespace exact_detail

// floorl(x), bit for bit.
inline long double floor(long double x) noexcept { return exact_detail::round_to_integer<true>(x); }

// ceill(x), bit for bit.
inline long double ceil(long double x) noexcept { return exact_detail::round_to_integer<false>(x); }

// frexpl(x, e), bit for bit: x = g * 2^e with |g| in [0.5, 1). A denormal
// (exponent field 0, integer bit clear) has the value s * 2^-16445 for its
// significand s: with n the bit length of s, g is s shifted up by 64 - n
// and e = n - 16445, as the C library's scaling by 2^65 gives them.
inline long double frexp(long double x, int* e) noexcept {
  const x87_bits b = to_bits(x);
  constexpr unsigned half = x87_bits::exponent_bias - 1;  // the field of [0.5, 1)
  if (!b.is_normal_encoding()) {
    if (b.exponent() != 0 || b.significand == 0 || b.integer_bit()) return ::frexpl(x, e);
    const int leading_zeros = __builtin_clzll(b.significand);
    *e = (64 - leading_zeros) - 16445;  // 2^-16445: the value of the lowest significand bit
    return from_bits(static_cast<std::uint16_t>((b.sign_exponent & x87_bits::sign_mask) | half),
                     b.significand << leading_zeros);
  }
  *e = static_cast<int>(b.exponent()) - static_cast<int>(half);
  return from_bits(static_cast<std::uint16_t>((b.sign_exponent & x87_bits::sign_mask) | half), b.significand);
}

// ldexpl(x, k), bit for bit and with the same errno: a normal x whose result
// is normal is rescaled in its exponent field; everything else (zeros,
// denormal results, overflow, which set ERANGE there) is the C library's.
inline long double ldexp(long double x, int k) noexcept {
  const x87_bits b = to_bits(x);
  if (b.is_normal_encoding() && k > -32768 && k < 32768) {
    const int field = static_cast<int>(b.exponent()) + k;
    if (field > 0 && field <= static_cast<int>(x87_bits::max_finite_exponent)) {
      return from_bits(
          static_cast<std::uint16_t>((b.sign_exponent & x87_bits::sign_mask) | static_cast<unsigned>(field)),
          b.significand);
    }
  }
  return ::ldexpl(x, k);
}

}  // namespace fp
}  // namespace math
}  // namespace orv_kestle
