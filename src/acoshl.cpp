/*
 * Exports the acosh template with C linkage, fixing its policy to c99_policy.
 */
#include "orv_kestle_math_c99l.h"

#include "math/inverse_hyperbolic.hpp"

extern "C" long double orv_kestle_acoshl(long double x) noexcept {
  return orv_kestle::math::acosh(x, orv_kestle::math::policies::c99_policy());
}
