#include "orv_kestle_math_c99l.h"

#include "math/rounding.hpp"

extern "C" long orv_kestle_lroundl(long double x) noexcept {
  return orv_kestle::math::lround(x, orv_kestle::math::policies::c99_policy());
}
