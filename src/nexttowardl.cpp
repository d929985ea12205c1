#include "orv_kestle_math_c99l.h"

#include "math/next.hpp"

extern "C" long double orv_kestle_nexttowardl(long double x, long double y) noexcept {
  return orv_kestle::math::nexttoward(x, y, orv_kestle::math::policies::c99_policy());
}
