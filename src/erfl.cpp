#include "orv_kestle_math_c99l.h"

#include "math/erf.hpp"

extern "C" long double orv_kestle_erfl(long double x) noexcept {
  return orv_kestle::math::erf(x, orv_kestle::math::policies::c99_policy());
}
