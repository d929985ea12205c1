// The representable value next to x in the direction of y.
//
// Method
//   For x = g * 2^e with g in [0.5, 1) (frexpl), one unit in the last place of
//   the 64-bit significand is 2^(e - 64), and the step x +- 2^(e - 64) is
//   exact. The arithmetic steps (float_next_imp, float_prior_imp):
//   - A power of two stepped towards zero lands in the binade below, whose
//     spacing is half as wide: e is lowered by one (g = 0.5 going down,
//     g = -0.5 going up).
//   - Below the smallest denormal 2^-16445 the step is the smallest positive
//     value of the current arithmetic (get_smallest_value): 2^-16445, or the
//     smallest normal value while MXCSR flushes denormals. This covers 0, every
//     denormal, and +-the smallest normal value stepped towards zero (whose
//     step 2^-16446 is below the smallest denormal; the result is the largest
//     denormal of its sign). While MXCSR flushes, a denormal stepped towards
//     zero is smaller than that step and ends at +0, as the step from the
//     smallest denormal does without flushing.
//   - Normal values below 2^-16317 (get_min_shift_value) are stepped on a copy
//     scaled by 2^128 and scaled back, so the step itself is never a
//     denormal; both scalings are exact and the result is normal.
//   The step below 2^-16445 is chosen by its exponent, before ldexpl is asked
//   for it: the C library's ldexpl rounds 2^(e - 64) to 0 there and reports
//   that underflow with ERANGE, while stepping into or within the denormal
//   range is an ordinary result that sets nothing.
//
//   Every such sum is exact, so almost every step is taken on the encoding
//   instead (step_on_encoding), with the same bits, errno and flags: the
//   significand of a normal value is incremented or decremented, with the
//   carry into the exponent or the borrow from it; a zero or a denormal adds
//   or subtracts the significand of the smallest value; an infinity goes to
//   the largest finite value. The exports decide x against y on the encodings
//   too where the x87 comparison would raise no flag (nextafter_on_encoding),
//   and need the control-word guard only for the few steps left to the
//   arithmetic: the smallest normal value towards zero, whose step is a
//   denormal operand of the x87 sum, pseudo-denormals, and the first step
//   from a zero or a denormal, which fills the smallest-value table.
//
//   nextafter: a NaN on either side is a domain error (a NaN direction has no
//   meaning); y > x steps up, y < x steps down, x = y returns x itself (so
//   nextafter(+0, -0) = +0). Stepping up from the largest finite value (down
//   from its negative) is an overflow; from +-inf towards the finite range it
//   gives +-the largest finite value without a report.
#pragma once

#include <cmath>
#include <cstdint>
#include <xmmintrin.h>

#include "math/exact_ops.hpp"
#include "math/fp_bits.hpp"
#include "math/load_time.hpp"
#include "math/policies.hpp"
#include "math/runtime_table.hpp"
#include "math/fp_environment.hpp"

namespace orv_kestle {
namespace math {
namespace detail {

// 2^-16317: the smallest normal value times 2^65 (biased exponent 66,
// significand with only its integer bit set).
struct min_shift_source {
  static constexpr long double values[1] = {0x1p-16317L};
};

// 2^-16445: the smallest positive denormal (biased exponent 0, significand 1).
struct smallest_value_source {
  static constexpr long double values[1] = {0x1p-16445L};
};

// Below this value a normal argument is stepped on a copy scaled by 2^128.
template <class T = long double>
inline T get_min_shift_value() noexcept {
  const auto& val = tools::runtime_table<min_shift_source>::get();
  return val[0];
}

// Fills `val` while the library loads; `m` waits for the first step that
// needs it.
template <class T>
struct min_shift_initializer : initializer_base<min_shift_initializer<T>> {
  static void do_init() noexcept { get_min_shift_value<T>(); }
};

// Whether MXCSR flushes denormals: its flush-to-zero (bit 15) or
// denormals-are-zero (bit 6) bit. MXCSR is read on every call: the bits are
// per thread and may change between calls.
inline bool mxcsr_flushes_denormals() noexcept {
  constexpr unsigned flush_to_zero = 1u << 15;
  constexpr unsigned denormals_are_zero = 1u << 6;
  return (_mm_getcsr() & (flush_to_zero | denormals_are_zero)) != 0;
}

// The smallest positive value of the caller's current arithmetic.
template <class T = long double>
inline T get_smallest_value() noexcept {
  const auto& m = tools::runtime_table<smallest_value_source>::get();
  if (mxcsr_flushes_denormals()) return fp::min_normal;
  return m[0];
}

// The encoding of get_smallest_value() in *s, once its table is filled: the
// table's value read in place, or the smallest normal value (exponent field 1,
// the integer bit alone) while MXCSR flushes. False before the first
// get_smallest_value(), which fills the table.
inline bool smallest_value_encoding(fp::x87_bits* s) noexcept {
  const auto* m = tools::runtime_table<smallest_value_source>::if_filled();
  if (!m) return false;
  *s = mxcsr_flushes_denormals() ? fp::x87_bits{fp::x87_bits::integer_bit_mask, 1} : fp::to_bits((*m)[0]);
  return true;
}

// 2^k, one unit in the last place of a value with frexpl exponent k + 64;
// below the smallest denormal the smallest positive value instead. For k at or
// below -16446 ldexpl would round 2^k to 0 and set ERANGE; that case is
// decided here and never reaches it.
// A denormal 2^k (k from -16445 to -16383) is built from its encoding, the
// significand 2^(k + 16445) alone: ldexpl gives the same exact value without
// a report, but out of line.
template <class T>
inline T step_of_exponent(int k) noexcept {
  constexpr int smallest_denormal_exponent = -16445;
  constexpr int smallest_normal_exponent = -16382;
  if (k < smallest_denormal_exponent) return get_smallest_value<T>();
  if (k < smallest_normal_exponent) return fp::from_bits(0, std::uint64_t(1) << (k - smallest_denormal_exponent));
  return fp::ldexp(1.0L, k);
}

// One step from x towards +inf (up) or -inf on its encoding, with the bits,
// the errno and the flags of the arithmetic steps below. Stores the result and
// returns true; false where the arithmetic steps must decide.
// - A normal x (exponent field 1 to 0x7FFE): x +- 2^(e - 64), the steps' exact
//   sum, is the adjacent encoding, with the carry into the exponent or the
//   borrow from it that the sum makes. Away from zero the significand grows,
//   towards zero it shrinks. From the largest finite value away from zero the
//   step is the overflow report. Left to the steps: the smallest normal value
//   towards zero, whose step 2^-16445 is a denormal operand of the x87 sum
//   (the steps take back the denormal-operand flag that the sum raises).
// - Zero and denormals: the step s is the smallest value of the current
//   arithmetic (smallest_value_encoding), a denormal or the smallest normal
//   value; until its table is filled the steps take these. From zero the
//   result is +-s. A denormal has the value of its significand times
//   2^-16445, and so has s (its exponent field is 0 or 1), so x +- s is the
//   sum or difference of the significands: away from zero the sum, whose
//   exponent field becomes 1 once it reaches 2^63; towards zero the
//   difference, which is +0 (never -0) where |x| <= s. That +0 is the x87
//   difference d - d, and, while MXCSR flushes (s is then larger than every
//   denormal), the end of a step that would otherwise cross zero.
// - An infinity stepped towards zero: +-the largest finite value.
// NaNs, the other infinite steps and the encodings outside these (the x87
// rejects unnormals, pseudo-infinities and pseudo-NaNs; pseudo-denormals it
// takes as values at least the smallest normal one) are left to the steps.
template <class Policy>
inline bool step_on_encoding(const long double& x, bool up, const Policy& pol, long double* out) noexcept {
  using bits = fp::x87_bits;
  bits b = fp::to_bits(x);
  const unsigned field = b.exponent();
  const bool away = up != b.sign();
  if (field - 1 < bits::max_finite_exponent && b.integer_bit()) {  // normal
    if (away) {
      if (++b.significand == 0) {
        if (field == bits::max_finite_exponent) {
          const long double inf = policies::report_overflow_error<long double>(pol);
          *out = up ? inf : -inf;
          return true;
        }
        b.significand = bits::integer_bit_mask;
        ++b.sign_exponent;
      }
    } else if (b.significand-- == bits::integer_bit_mask) {
      if (field == 1) return false;  // the smallest normal value towards zero
      b.significand = ~std::uint64_t(0);
      --b.sign_exponent;
    }
  } else if (field == 0 && !b.integer_bit()) {  // zero or denormal
    bits s;
    if (!smallest_value_encoding(&s)) return false;
    if (b.significand == 0) {
      b = s;
      if (!up) b.sign_exponent |= bits::sign_mask;
    } else if (away) {
      b.significand += s.significand;  // below 2^64: x's is below 2^63, s's at most 2^63
      b.sign_exponent |= static_cast<std::uint16_t>(b.significand >> 63);
    } else if (b.significand <= s.significand) {
      b = {0, 0};
    } else {
      b.significand -= s.significand;
    }
  } else if (b.is_infinity() && !away) {
    *out = b.sign() ? -fp::max_value : fp::max_value;
    return true;
  } else {
    return false;
  }
  *out = fp::from_bits(b);
  return true;
}

// The next representable value above x.
template <class T, class Policy>
T float_next_imp(const T& x, const Policy& pol) {
  if (T r; step_on_encoding(x, true, pol, &r)) return r;
  if (!std::isfinite(x)) {
    if (x < 0) return -fp::max_value;
    return policies::report_domain_error<T>(pol);  // NaN or +inf
  }
  if (x >= fp::max_value) return policies::report_overflow_error<T>(pol);
  if (x == 0) return get_smallest_value<T>();

  const T a = std::fabs(x);
  if (a >= fp::min_normal && x != -fp::min_normal && a < get_min_shift_value<T>()) {
    // Exact both ways: 2^128 |x| < 2^-16189 and the stepped copy stays normal.
    return fp::ldexp(float_next_imp(fp::ldexp(x, 128), pol), -128);
  }

  int e;
  const T g = fp::frexp(x, &e);
  if (g == -0.5L) --e;  // -2^k + ulp lands in the narrower binade below 2^k
  const T step = step_of_exponent<T>(e - 64);
  // A negative denormal while MXCSR flushes: the step (the smallest normal)
  // is larger than x itself and would cross zero; the step towards zero
  // ends there.
  auto next = [](T v, T s) -> T { return v < 0 && -v < s ? T(0) : v + s; };
  // From -the smallest normal value the step is the denormal 2^-16445, which
  // the comparison and the sum read: the denormal-operand flag they raise is
  // taken back for that normal x.
  if (fp::to_bits(x).exponent() != 0) return without_denormal_operand(next, x, step);
  return next(x, step);
}

// The next representable value below x: the mirror image of float_next_imp.
template <class T, class Policy>
T float_prior_imp(const T& x, const Policy& pol) {
  if (T r; step_on_encoding(x, false, pol, &r)) return r;
  if (!std::isfinite(x)) {
    if (x > 0) return fp::max_value;
    return policies::report_domain_error<T>(pol);  // NaN or -inf
  }
  if (x <= -fp::max_value) return -policies::report_overflow_error<T>(pol);
  if (x == 0) return -get_smallest_value<T>();

  const T a = std::fabs(x);
  if (a >= fp::min_normal && x != fp::min_normal && a < get_min_shift_value<T>()) {
    return fp::ldexp(float_prior_imp(fp::ldexp(x, 128), pol), -128);
  }

  int e;
  const T g = fp::frexp(x, &e);
  if (g == 0.5L) --e;  // 2^k - ulp lands in the narrower binade below 2^k
  const T step = step_of_exponent<T>(e - 64);
  // Towards zero from a denormal while MXCSR flushes: +0.
  auto prior = [](T v, T s) -> T { return v > 0 && v < s ? T(0) : v - s; };
  if (fp::to_bits(x).exponent() != 0) return without_denormal_operand(prior, x, step);
  return prior(x, step);
}

// Whether the x87 comparison of this encoding with another raises no flag and
// orders it by its value: zeros, normal values, infinities and quiet NaNs.
// Denormals raise the denormal-operand flag, signalling NaNs and the encodings
// the x87 rejects the invalid flag; pseudo-denormals compare by a value that
// their encoding does not show.
inline bool compares_quietly(fp::x87_bits b) noexcept {
  const unsigned field = b.exponent();
  if (b.integer_bit()) {
    if (field - 1 < fp::x87_bits::max_finite_exponent) return true;  // normal
    // An infinity or a quiet NaN; field 0 is a pseudo-denormal.
    return b.is_infinity() || b.is_quiet_nan();
  }
  return b.is_zero();
}

// The order of the values of such encodings that are not NaNs, as a signed
// 80-bit integer: the magnitude is the exponent field above the significand
// (the order of magnitudes, as every field but 0 has the integer bit), negated
// for a negative value; both zeros are 0.
__extension__ typedef __int128 order_key_type;
inline order_key_type order_key(fp::x87_bits b) noexcept {
  const order_key_type magnitude = static_cast<order_key_type>(fp::key_of(b));
  return b.sign() ? -magnitude : magnitude;
}


}  // namespace detail

// The part of nextafter decided exactly, which needs no particular x87
// control word: a NaN on either side (the domain error), x = y, and every step
// that step_on_encoding takes. Stores the result and returns true there;
// false where the arithmetic steps must decide (the smallest normal value
// towards zero, pseudo-denormals, the step that fills the smallest-value
// table).
// Between zeros, normal values, infinities and quiet NaNs the order is read
// from the encodings: it is the order the x87 comparison gives, and that
// comparison raises no flag there. Any other operand is compared by the x87,
// for the flags that the comparisons of the steps raise (invalid for a
// signalling NaN or an encoding the x87 rejects, denormal operand for a
// denormal). Equal encodings of a normal value are told first: x = y with the
// fewest tests.
template <class Policy>
inline bool nextafter_on_encoding(const long double& x, const long double& y, const Policy& pol,
                                  long double* r) noexcept {
  const fp::x87_bits a = fp::to_bits(x), b = fp::to_bits(y);
  if (a.significand == b.significand && a.sign_exponent == b.sign_exponent && a.is_normal_encoding()) {
    *r = x;
    return true;
  }
  const policies::c99_policy_no_promotion core_pol;
  if (__builtin_expect(detail::compares_quietly(a) && detail::compares_quietly(b), 1)) {
    if (a.is_nan() || b.is_nan()) {
      *r = policies::report_domain_error<long double>(pol);
      return true;
    }
    const detail::order_key_type ka = detail::order_key(a), kb = detail::order_key(b);
    if (ka < kb) return detail::step_on_encoding(x, true, core_pol, r);
    if (ka == kb) {
      *r = x;
      return true;
    }
    return detail::step_on_encoding(x, false, core_pol, r);
  }
  // The same decisions from the x87 comparison.
  if (__builtin_isunordered(x, y)) {
    *r = policies::report_domain_error<long double>(pol);
    return true;
  }
  if (__builtin_isless(x, y)) return detail::step_on_encoding(x, true, core_pol, r);
  if (x == y) {
    *r = x;
    return true;
  }
  return detail::step_on_encoding(x, false, core_pol, r);
}

namespace detail {
// The steps that the encoding leaves (the smallest normal value towards zero,
// pseudo-denormals, the first step that needs the smallest-value table), by
// Body under the default control word: the exports' second half. The
// arguments come by address, as the export received them: its call then holds
// nothing across and needs no frame of its own for the control word's slot.
template <long double (*Body)(long double, long double) noexcept>
[[gnu::noinline]] long double steps_under_default_control_word(const long double& x, const long double& y) noexcept {
  if (default_control_word_in_place()) return Body(x, y);
  return under_default_control_word<Body>(encoding_of(x), encoding_of(y));
}
}  // namespace detail

// nextafter(x, y); nexttoward is the same operation for long double. The cores
// take the policy form without the promotion components; they report alike.
template <class Policy>
inline long double nextafter(const long double& x, const long double& y, const Policy& pol) {
  if (std::isnan(x) || std::isnan(y)) return policies::report_domain_error<long double>(pol);
  const policies::c99_policy_no_promotion core_pol;
  if (y > x) return detail::float_next_imp(x, core_pol);
  if (x == y) return x;
  return detail::float_prior_imp(x, core_pol);
}

template <class Policy>
inline long double nexttoward(const long double& x, const long double& y, const Policy& pol) {
  return nextafter(x, y, pol);
}

}  // namespace math
}  // namespace orv_kestle
