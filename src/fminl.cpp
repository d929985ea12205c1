/*
 * Exports the fmin template with C linkage; no policy is passed.
 */
#include "orv_kestle_math_c99l.h"

#include "math/fpclassify.hpp"

extern "C" long double orv_kestle_fminl(long double x, long double y) noexcept {
  return orv_kestle::math::fmin(x, y);
}
