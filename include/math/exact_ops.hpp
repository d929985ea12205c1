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
// default NaN for the former, the quieted NaN for the latter. frexp and ldexp
// hand everything but normal arguments with normal results to the C library
// itself.
#pragma once

#include <cmath>
#include <cstdint>

#include "math/fp_bits.hpp"

namespace orv_kestle {
namespace math {
namespace fp {

namespace exact_detail {
constexpr unsigned exponent_bias = 16383;
constexpr std::uint16_t sign_mask = 0x8000;

// A nonzero exponent field below all ones with the integer bit set.
inline bool normal_encoding(const x87_bits& b) noexcept {
  return b.exponent() != 0 && b.exponent() != 0x7FFF && b.integer_bit();
}

// Rounds x towards minus infinity (Down = true) or plus infinity.
//
// For |x| < 2^63, S = |x| + 2^63 lies in [2^63, 2^64], where the spacing is 1
// or 2, and S - 2^63 is exact: an integer within 1 of |x| in any rounding
// mode. One comparison corrects it to the truncation of |x|, and the sign and
// the direction decide the last step. This stays in the x87 registers: a
// value rebuilt from its encoding would be reloaded from two smaller stores,
// which the processor cannot forward.
template <bool Down>
inline long double round_to_integer(long double x) noexcept {
  constexpr long double two63 = 0x1p63L;
  const long double a = __builtin_fabsl(x);
  if (!(a < two63)) {
    if (a >= two63) return x;  // every such value is an integer, infinities included
    return x + x;              // NaN (quieted) or an encoding the x87 rejects (default NaN)
  }
  long double t = (a + two63) - two63;
  if (t > a) t -= 1;  // t = trunc(|x|), +0 for |x| < 1
  const bool negative = x < 0;
  if (t == a) return x;  // already an integer, zeros of both signs included
  if (Down) return negative ? -(t + 1) : t;
  return negative ? -t : t + 1;
}
}  // namespace exact_detail

// floorl(x), bit for bit.
inline long double floor(long double x) noexcept { return exact_detail::round_to_integer<true>(x); }

// ceill(x), bit for bit.
inline long double ceil(long double x) noexcept { return exact_detail::round_to_integer<false>(x); }

// frexpl(x, e), bit for bit: x = g * 2^e with |g| in [0.5, 1).
inline long double frexp(long double x, int* e) noexcept {
  const x87_bits b = to_bits(x);
  if (!exact_detail::normal_encoding(b)) return ::frexpl(x, e);
  *e = static_cast<int>(b.exponent()) - 16382;
  return from_bits(static_cast<std::uint16_t>((b.sign_exponent & exact_detail::sign_mask) | 0x3FFE),
                   b.significand);
}

// ldexpl(x, k), bit for bit and with the same errno: a normal x whose result
// is normal is rescaled in its exponent field; everything else (zeros,
// denormal results, overflow, which set ERANGE there) is the C library's.
inline long double ldexp(long double x, int k) noexcept {
  const x87_bits b = to_bits(x);
  if (exact_detail::normal_encoding(b) && k > -32768 && k < 32768) {
    const int field = static_cast<int>(b.exponent()) + k;
    if (field > 0 && field < 0x7FFF) {
      return from_bits(
          static_cast<std::uint16_t>((b.sign_exponent & exact_detail::sign_mask) | static_cast<unsigned>(field)),
          b.significand);
    }
  }
  return ::ldexpl(x, k);
}

// An integral value in [-2^63, 2^63 - 1] as a 64-bit integer: fistp rounds in
// the current mode, which is exact for an integer, so the control word is
// left alone.
inline long long integral_to_int64(long double r) noexcept {
  long long v;
  __asm__("fistpll %0" : "=m"(v) : "t"(r) : "st");
  return v;
}

}  // namespace fp
}  // namespace math
}  // namespace orv_kestle
