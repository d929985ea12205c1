// sqrt(x^2 + y^2) without forming x^2 or y^2.
//
// Method
//   With L the larger magnitude and s the smaller, the result is
//   L sqrt(1 + (s/L)^2): the quotient lies in [0, 1], so nothing overflows or
//   underflows before the final product, which overflows only when the true
//   result does. Where s <= L 2^-63 the correction (s/L)^2/2 < 2^-127 cannot
//   move L, and L itself is the result; this covers s = 0.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "math/fp_bits.hpp"
#include "math/policies.hpp"
#include "math/tools.hpp"
#include "math/fp_environment.hpp"

namespace orv_kestle {
namespace math {

// No final result check: an overflowing product and a denormal result are
// returned as they come.
template <class T, class Policy>
inline typename tools::promote_args<T>::type hypot(T x, T y, const Policy& pol) {
  constexpr T inf = std::numeric_limits<T>::infinity();
  // An infinite argument wins over a NaN in the other; x is tested first.
  const T a = std::fabs(x);
  if (a == inf) return policies::report_overflow_error<T>(pol);
  const T b = std::fabs(y);
  if (b == inf) return policies::report_overflow_error<T>(pol);
  // Ties and NaNs take L = |x|; a NaN then fails the next test and gives NaN.
  T large = a, small = b;
  if (__builtin_isgreater(b, a)) {  // quiet comparisons: a quiet NaN raises nothing
    large = b;
    small = a;
  }
  bool negligible;
  if (__builtin_isless(large, 0x1p-16318L)) {
    // L 2^-63 is denormal here: the product raises underflow and the
    // comparison that reads it the denormal-operand flag, which a result of
    // L from normal arguments does not justify, and both are taken back. (The test itself must
    // stay: its rounded product decides whether an encoding the arithmetic
    // would normalise, a pseudo-denormal L, is returned as it is.)
    const std::uint16_t before = detail::x87_status_word();
    T l = large;
    detail::pin(l);
    T bound = l * fp::epsilon;
    detail::pin(bound);
    negligible = __builtin_isgreaterequal(bound, small);
    detail::pin(negligible);  // the comparison, which reads the denormal, before the take-back
    detail::take_back_underflow(before);
  } else {
    negligible = __builtin_isgreaterequal(large * fp::epsilon, small);
  }
  if (negligible) return large;
  const T ratio = small / large;
  return large * ::sqrtl(1 + ratio * ratio);
}

}  // namespace math
}  // namespace orv_kestle
