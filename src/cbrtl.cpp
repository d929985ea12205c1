#include "orv_kestle_math_c99l.h"

#include "math/cbrt.hpp"

extern "C" long double orv_kestle_cbrtl(long double x) noexcept {
  return orv_kestle::math::cbrt(x, orv_kestle::math::policies::c99_policy());
}
