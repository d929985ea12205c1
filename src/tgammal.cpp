/*
 * Evaluates the gamma function under c99_policy; noexcept keeps exceptions from C callers.
 */
#include "orv_kestle_math_c99l.h"

#include "math/gamma.hpp"

extern "C" long double orv_kestle_tgammal(long double x) noexcept {
  return orv_kestle::math::tgamma(x, orv_kestle::math::policies::c99_policy());
}
