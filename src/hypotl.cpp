#include "orv_kestle_math_c99l.h"

#include "math/hypot.hpp"

extern "C" long double orv_kestle_hypotl(long double x, long double y) noexcept {
  return orv_kestle::math::hypot(x, y, orv_kestle::math::policies::c99_policy());
}
