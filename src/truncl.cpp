/*
 * Drops the fraction toward zero, so -2.7 gives -2, still long double.
 */
#include "orv_kestle_math_c99l.h"

#include "math/rounding.hpp"

extern "C" long double orv_kestle_truncl(long double x) noexcept {
  return orv_kestle::math::trunc(x, orv_kestle::math::policies::c99_policy());
}
