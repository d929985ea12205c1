#include "orv_kestle_math_c99l.h"

#include "math/gamma.hpp"

extern "C" long double orv_kestle_lgammal(long double x) noexcept {
  return orv_kestle::math::lgamma(x, orv_kestle::math::policies::c99_policy());
}
