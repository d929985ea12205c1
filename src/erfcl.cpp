#include "orv_kestle_math_c99l.h"

#include "math/control_word.hpp"
#include "math/erf.hpp"
#include "math/lanczos.hpp"
#include "math/load_time.hpp"

// erfc has no public template of its own: the core with the complement flag
// set, then the final result check.
extern "C" long double orv_kestle_erfcl(long double x) noexcept {
  namespace math = orv_kestle::math;
  return math::detail::with_default_control_word(
      [](const long double& v) noexcept {
        return math::policies::check_final_result(
            math::detail::erf_imp(v, true, math::policies::c99_policy(), math::tools::precision_tag64()));
      },
      x);
}

// Load-time initialisation of this file: the erf tables, then the Lanczos tables.
namespace {
using namespace orv_kestle::math;
const detail::file_initialization<detail::erf_initializer<long double, policies::c99_policy, tools::precision_tag64>,
                                  lanczos::lanczos_initializer<lanczos::lanczos17m64, long double>>
    load_time_tables;
}  // namespace
