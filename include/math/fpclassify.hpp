// Classification, sign transfer, maximum and minimum of the x87 format.
//
// Method
//   Classification compares a = |x| (x with its sign bit cleared) with the two
//   limits of the format, largest finite and smallest normal: a NaN fails
//   every ordered comparison and is unequal to itself. isinf alone reads the
//   encoding (exponent all ones, integer bit set, fraction zero).
//
//   Encodings the x87 arithmetic rejects as operands (a nonzero exponent with
//   the integer bit clear: unnormals, pseudo-infinities, pseudo-NaNs) compare
//   unordered with everything, so the comparisons class them as NaNs and
//   isinf, reading the integer bit, rejects them too. A pseudo-denormal
//   (exponent field 0, integer bit set) is a valid operand whose value is its
//   significand times 2^-16445, at least the smallest normal: it classes as
//   normal.
//
//   signbit and copysign read the sign of x converted to double precision.
//   The conversion keeps the sign of every valid operand, also where the value
//   rounds to zero or overflows; an operand the x87 rejects converts to the
//   default NaN, whose sign bit is set, so such an encoding reads as negative
//   whatever its own sign bit.
//
//   fmax and fmin decide by quiet x87 comparisons (the export makes one
//   fucomi and an fcmov, and a second fucomi for an unordered pair): on
//   ordered arguments the first argument is returned when the two
//   compare equal (+0 and -0 too); an unordered pair returns the argument
//   that is not a NaN, or the second.
//
// None of these writes errno, and none raises a flag for a quiet NaN: the
// comparisons a NaN can reach are quiet ones. A signalling NaN or a rejected
// encoding raises invalid where it is compared; nothing else raises a flag.
// copysign, fmax and fmin return an argument as it is, a signalling NaN too.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#define ORV_KESTLE_MATH_TR1_DEFINITIONS  // the definitions below, not the header's guards
#include "orv_kestle_math_c99l.h"  // the tr1 declarations, their visibility and extern templates
#include "math/fp_bits.hpp"

namespace orv_kestle {
namespace math {
namespace detail {

// Sign bit (bit 63) of x converted to double precision. The conversion keeps
// the sign of every value the x87 accepts (zeros, infinities, NaNs, values
// that round to zero or overflow), and turns every encoding it rejects (a
// nonzero exponent with the integer bit clear) into its default NaN, whose sign
// is set. Read from the encoding, that is the same bit without the round trip
// through memory and the conversion.
// Written with bitwise operators on integers, so that it is computed, not
// branched on (on bools clang would warn that || and && were meant).
inline bool double_sign_bit_of(const fp::x87_bits& b) noexcept {
  const unsigned rejected = static_cast<unsigned>(b.exponent() != 0) & static_cast<unsigned>(!b.integer_bit());
  return (static_cast<unsigned>(b.sign()) | rejected) != 0;
}
inline bool double_sign_bit(const long double& x) noexcept { return double_sign_bit_of(fp::to_bits(x)); }

template <class T>
constexpr void require_x87_format() {
  static_assert(std::is_same<T, long double>::value && std::numeric_limits<T>::digits == 64,
                "classification is defined for the x87 80-bit long double only");
}

}  // namespace detail

namespace tr1 {

template <class T>
int fpclassify(T x) noexcept {
  detail::require_x87_format<T>();
  const T a = std::fabs(x);
  if (a != a) return FP_NAN;
  if (a > fp::max_value) return FP_INFINITE;
  if (a >= fp::min_normal) return FP_NORMAL;
  if (a != 0) return FP_SUBNORMAL;
  return FP_ZERO;
}

template <class T>
bool isnan(T x) noexcept {
  detail::require_x87_format<T>();
  return x != x;
}

template <class T>
bool isinf(T x) noexcept {
  detail::require_x87_format<T>();
  const fp::x87_bits b = fp::to_bits(x);
  return b.exponent() == fp::x87_bits::max_exponent && b.integer_bit() && b.fraction() == 0;
}

template <class T>
bool isfinite(T x) noexcept {
  detail::require_x87_format<T>();
  return __builtin_islessequal(std::fabs(x), fp::max_value);  // quiet: a NaN raises nothing
}

template <class T>
bool isnormal(T x) noexcept {
  detail::require_x87_format<T>();
  const T a = std::fabs(x);
  return __builtin_isgreaterequal(a, fp::min_normal) && __builtin_islessequal(a, fp::max_value);
}

template <class T>
bool signbit(T x) noexcept {
  detail::require_x87_format<T>();
  return detail::double_sign_bit(x);
}

}  // namespace tr1

// The magnitude of x with the sign of y: x with its sign bit inverted where
// the signs read differently, so a NaN keeps its payload and a signalling NaN
// stays signalling (x is never loaded into the x87 before it is rebuilt). The
// inversion is a mask made from the two sign bits, not a branch: random signs
// give a predictor nothing to learn, and the bits are those of the two cases.
inline long double copysign(const long double& x, const long double& y) noexcept {
  fp::x87_bits b = fp::to_bits(x);
  const unsigned flip = unsigned(detail::double_sign_bit_of(b)) ^ unsigned(detail::double_sign_bit_of(fp::to_bits(y)));
  b.sign_exponent = static_cast<std::uint16_t>(b.sign_exponent ^ (flip << 15));
  return fp::from_bits(b);
}

// The larger argument; a NaN argument gives the other one, two NaNs the second.
// y is the result exactly when y > x or x is a NaN (an unordered pair where y
// is the NaN gives x). On an ordered pair the one quiet comparison of y with
// x decides, by a select between the values already in x87 registers (fcmov),
// not a branch: on pairs as random as a user's data half such branches would
// be mispredicted. An unordered pair, a NaN on either side, is the one branch,
// which ordered data never takes; there x is compared with itself, quietly,
// which adds a flag only for an x that is a NaN, already reported by the
// first comparison. A move between registers keeps every encoding, a
// signalling NaN included, and the first argument on equal ones.
inline long double fmax(const long double& x, const long double& y) noexcept {
  if (__builtin_expect(__builtin_isunordered(y, x), 0)) return __builtin_isnan(x) ? y : x;
  return __builtin_isgreater(y, x) ? y : x;
}

// The smaller argument; a NaN argument gives the other one, two NaNs the second.
// The same comparison and select, with y < x.
inline long double fmin(const long double& x, const long double& y) noexcept {
  if (__builtin_expect(__builtin_isunordered(x, y), 0)) return __builtin_isnan(x) ? y : x;
  return __builtin_isgreater(x, y) ? y : x;
}

}  // namespace math
}  // namespace orv_kestle
