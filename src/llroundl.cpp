/*
 * Rounds x to a long long; an unrepresentable result sets errno, never throws.
 */
#include "orv_kestle_math_c99l.h"

#include "math/rounding.hpp"

extern "C" long long orv_kestle_llroundl(long double x) noexcept {
  return orv_kestle::math::llround(x, orv_kestle::math::policies::c99_policy());
}
