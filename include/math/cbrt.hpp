// Real cube root.
//
// Method
//   With the sign removed, z = g 2^e, g in [0.5, 1). A fixed polynomial gives
//   cbrt(g) to about 1.3e-6; the power of two is divided by three exactly,
//   e = 3q + r, by a scaling with 2^q and a tabulated factor 2^(r/3). Halley's
//   iteration guess <- guess (guess^3 + 2z)/(2 guess^3 + z) then triples the
//   number of correct bits per pass and stops once the relative change is at
//   most 2^-23, one or two passes. For e > 16380 the cube of the guess would
//   overflow, so the same step is written as
//   guess - (guess^2 - z/guess)/(2 guess + z/guess^2), which forms no cube.
//
//   Denormal z are first scaled by 2^192, an exact product, and the root by
//   2^-64: the cube of a guess for a denormal is itself denormal, and a ratio
//   formed from a cube with few significant bits would stop the iteration
//   near the first guess.
#pragma once

#include <cmath>
#include <cstdint>

#include "math/exact_ops.hpp"
#include "math/fp_bits.hpp"
#include "math/policies.hpp"
#include "math/tools.hpp"

namespace orv_kestle {
namespace math {
namespace detail {

template <class T, class Policy>
T cbrt_imp(T z, const Policy& pol);

// A pseudo-denormal (exponent field 0 with the integer bit set) has the value
// of the same significand under exponent field 1, a normal encoding, whose
// root is the same computation on the same numbers. It is built from the
// significand, not from an arithmetic frexp of the value, so the rebuilt
// argument is normal whatever the arithmetic makes of the odd encoding (an
// emulator that holds x87 values in double precision flushes it to zero).
template <class T, class Policy>
[[gnu::noinline, gnu::cold]] T cbrt_pseudo_denormal(std::uint64_t significand, const Policy& pol) {
  return cbrt_imp(fp::from_bits(static_cast<std::uint16_t>(1), significand), pol);
}

template <class T, class Policy>
T cbrt_imp(T z, const Policy& pol) {
  // [0.5, 1), variable g: cbrt(g) ~ P(g), within 2^-19.6 (1.3e-6) relative (at
  // worst near 0.73).
  static constexpr long double P[6] = {
      3.75682690086118153960e-1L, 1.33049687055580245776e+0L, -1.48971016324450356016e+0L,
      1.28755730982198346446e+0L, -6.39870375982646844015e-1L, 1.35844899592586360049e-1L,
  };
  // 2^((i - 2)/3), i = 0..4, each rounded to double precision: within 2^-53.7
  // relative.
  static constexpr long double correction[5] = {
      6.29960524947436595333e-1, 7.93700525984099791721e-1, 1.00000000000000000000e+0,
      1.25992104989487319067e+0, 1.58740105196819958344e+0,
  };
  constexpr T tolerance = 0x1p-23L;
  constexpr unsigned half = fp::x87_bits::exponent_bias - 1;  // the field of [0.5, 1)

  // The case is decided on the encoding of the argument as passed, and g and e
  // (z = g 2^e, g in [0.5, 1)) are read from it, so z is not stored again to
  // be read in pieces. A normal encoding is finite, nonzero and at least the
  // smallest normal: none of the comparisons that sort out the other cases
  // can succeed for it, nor raise a flag.
  const fp::x87_bits b = fp::to_bits(z);
  int e;
  T g;
  T a;  // |z|, or |z| 2^192 for a denormal
  bool denormal = false;
  if (__builtin_expect(b.is_normal_encoding(), 1)) {
    a = std::fabs(z);
    e = static_cast<int>(b.exponent()) - static_cast<int>(half);
    g = fp::from_bits(static_cast<std::uint16_t>(half), b.significand);
  } else if (b.exponent() == 0 && !b.integer_bit() && b.significand != 0) {
    // Scaled by 2^192 (see above). With s the significand and n its bit
    // length, z = s 2^-16445, so g is s shifted up by 64 - n and
    // z 2^192 = g 2^(n - 16445 + 192).
    a = std::fabs(z) * 0x1p192L;
    const int leading_zeros = __builtin_clzll(b.significand);
    e = (64 - leading_zeros) - 16445 + 192;
    g = fp::from_bits(static_cast<std::uint16_t>(half), b.significand << leading_zeros);
    denormal = true;
  } else {
    // Zeros, infinities, NaNs and the encodings that are neither normal nor
    // denormal. The x87 takes unnormals, pseudo-infinities and pseudo-NaNs as
    // invalid operands: the first comparison raises invalid and fails for
    // them as for a NaN. Of the finite ones only zeros and pseudo-denormals
    // remain.
    if (!(std::fabs(z) <= fp::max_value)) return policies::report_domain_error<T>(pol);
    T sign = 1;
    if (z < 0) sign = -1;
    if (z == 0) return 0;  // the sign of a zero is not carried
    return sign * cbrt_pseudo_denormal<T>(b.significand, pol);
  }
  T guess = tools::evaluate_polynomial(P, g);

  // e = 3q + r with q truncated toward zero, so r has the sign of e. The
  // factor 2^(r/3) and the power 2^q are one number, built on the encoding
  // of the tabulated factor: scaling by 2^q is exact on either side of the
  // rounded product (no argument brings P(g) 2^q or its product near the
  // limits of the format), so P(g) 2^q 2^(r/3) is the same number either way.
  const int q = e / 3;
  const int r = e - 3 * q;
  const fp::x87_bits factor = fp::to_bits(correction[r + 2]);
  guess *= fp::from_bits(static_cast<std::uint16_t>(factor.sign_exponent + q), factor.significand);

  if (e <= 16380) {
    T ratio;
    do {
      const T c = (guess * guess) * guess;
      ratio = ((a + c) + a) / ((c + c) + a);
      guess *= ratio;
    } while (std::fabs(1 - ratio) > tolerance);
  } else {
    // |z| >= 2^16380: the cube of the guess may overflow.
    T d;
    do {
      d = ((guess * guess) - a / guess) / ((guess + guess) + a / (guess * guess));
      guess -= d;
    } while (std::fabs(d) > guess * tolerance);
  }
  // Both are exact: the root of a scaled denormal is normal, and so is its
  // quotient by 2^64.
  if (denormal) guess *= 0x1p-64L;
  return b.sign() ? -guess : guess;
}

}  // namespace detail

// cbrt has no final result check: every finite root is normal.
template <class T, class Policy>
inline typename tools::promote_args<T>::type cbrt(T x, const Policy&) {
  return detail::cbrt_imp(x, policies::c99_policy_no_promotion());
}

}  // namespace math
}  // namespace orv_kestle
