#include "orv_kestle_math_c99l.h"

#include "math/erf.hpp"

// erfc has no public template of its own: the core with the complement flag
// set, then the final result check.
extern "C" long double orv_kestle_erfcl(long double x) noexcept {
  namespace math = orv_kestle::math;
  return math::policies::check_final_result(
      math::detail::erf_imp(x, true, math::policies::c99_policy(), math::tools::precision_tag64()));
}
