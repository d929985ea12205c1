#include "orv_kestle_math_c99l.h"

#include "math/expm1_log1p.hpp"

extern "C" long double orv_kestle_expm1l(long double x) noexcept {
  return orv_kestle::math::expm1(x, orv_kestle::math::policies::c99_policy());
}
