#include "orv_kestle_math_c99l.h"

#include "math/control_word.hpp"
#include "math/expm1_log1p.hpp"
#include "math/lanczos.hpp"
#include "math/load_time.hpp"

extern "C" long double orv_kestle_expm1l(long double x) noexcept {
  namespace math = orv_kestle::math;
  return math::detail::with_default_control_word(
      [](const long double& v) noexcept { return math::expm1(v, math::policies::c99_policy()); }, x);
}

// Load-time initialisation of this file: expm1 (filled on first use), then the Lanczos tables.
namespace {
using namespace orv_kestle::math;
const detail::file_initialization<detail::expm1_initializer<long double, policies::c99_policy, tools::precision_tag64>,
                                  lanczos::lanczos_initializer<lanczos::lanczos17m64, long double>>
    load_time_tables;
}  // namespace
