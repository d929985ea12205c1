#include "orv_kestle_math_c99l.h"

#include "math/inverse_hyperbolic.hpp"

extern "C" long double orv_kestle_asinhl(long double x) noexcept {
  return orv_kestle::math::asinh(x, orv_kestle::math::policies::c99_policy());
}
