#include "orv_kestle_math_c99l.h"

#include "math/control_word.hpp"
#include "math/inverse_hyperbolic.hpp"
#include "math/lanczos.hpp"
#include "math/expm1_log1p.hpp"
#include "math/load_time.hpp"

extern "C" long double orv_kestle_asinhl(long double x) noexcept {
  namespace math = orv_kestle::math;
  return math::detail::with_default_control_word(
      [](const long double& v) noexcept { return math::asinh(v, math::policies::c99_policy()); }, x);
}

// Load-time initialisation of this file: the Lanczos tables, then expm1 (filled on first use).
namespace {
using namespace orv_kestle::math;
const detail::file_initialization<lanczos::lanczos_initializer<lanczos::lanczos17m64, long double>,
                                  detail::expm1_initializer<long double, policies::c99_policy, tools::precision_tag64>>
    load_time_tables;
}  // namespace
