#include "orv_kestle_math_c99l.h"

#include "math/next.hpp"

extern "C" long double orv_kestle_nextafterl(long double x, long double y) noexcept {
  return orv_kestle::math::nextafter(x, y, orv_kestle::math::policies::c99_policy());
}
