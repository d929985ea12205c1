// The exception flags a call may raise on top of its caller's, from its
// arguments, its result and its errno; header-only and free of gtest, for the
// environment test and the fuzz target.
//
// tgamma and lgamma give their caller's flags back exactly. Every other
// function raises
//   invalid        only with EDOM, a signalling-NaN argument, an argument the
//                  x87 rejects, or a rounding error of round, trunc, lround
//                  and llround;
//   divide-by-zero only for an infinite result from finite arguments;
//   overflow       only for an infinite result or such a rounding error;
//   underflow      only for a zero or denormal result, or ERANGE;
//   inexact        freely.
#pragma once

#include <cerrno>
#include <cfenv>
#include <cstdint>

#include "support/function_table.hpp"

namespace kestle_test {

// Exponent all ones, integer bit set, quiet bit (62) clear, some lower bit set.
inline bool is_signalling_nan(long double v) {
  const orv_kestle::math::fp::x87_bits b = orv_kestle::math::fp::to_bits(v);
  return b.exponent() == 0x7FFF && b.integer_bit() && ((b.significand >> 62) & 1) == 0 && b.fraction() != 0;
}

// A nonzero exponent with the integer bit clear: no x87 operand.
inline bool is_rejected(long double v) {
  const orv_kestle::math::fp::x87_bits b = orv_kestle::math::fp::to_bits(v);
  return b.exponent() != 0 && !b.integer_bit();
}

// Neither infinite, NaN nor rejected.
inline bool is_finite_number(long double v) {
  return orv_kestle::math::fp::to_bits(v).exponent() != 0x7FFF && !is_rejected(v);
}

// Neither a NaN nor rejected: infinities count.
inline bool is_number(long double v) {
  const orv_kestle::math::fp::x87_bits b = orv_kestle::math::fp::to_bits(v);
  return !is_rejected(v) && !(b.exponent() == 0x7FFF && b.fraction() != 0);
}

// The flags f(x, y) may raise, given its result r and the errno it left (err;
// the caller primed errno with a value no function writes).
inline int allowed_flags(const function_entry& f, long double x, long double y, const result_bits& r, int err) {
  if (f.guards_flags) return 0;
  const bool real = f.kind == result_kind::real;
  const unsigned exponent = r.high & 0x7FFFu;
  const bool infinite_result = real && exponent == 0x7FFF && r.low == 0x8000000000000000ull;
  const bool tiny_result = real && exponent == 0;
  const bool binary = f.arity == 2;
  const bool invalid_args = is_signalling_nan(x) || is_rejected(x) || (binary && (is_signalling_nan(y) || is_rejected(y)));
  const bool finite_args = is_finite_number(x) && (!binary || is_finite_number(y));
  const bool rounding_error = f.rounds_to_integer() && err == ERANGE;
  int allowed = FE_INEXACT;
  if (err == EDOM || invalid_args || rounding_error) allowed |= FE_INVALID;
  if (infinite_result && finite_args) allowed |= FE_DIVBYZERO;
  if (infinite_result || rounding_error) allowed |= FE_OVERFLOW;
  if (tiny_result || err == ERANGE) allowed |= FE_UNDERFLOW;
  return allowed;
}

}  // namespace kestle_test
