#include "orv_kestle_math_c99l.h"

#include "math/fp_environment.hpp"
#include "math/erf.hpp"
#include "math/lanczos.hpp"
#include "math/load_time.hpp"

namespace math = orv_kestle::math;

ORV_KESTLE_GUARDED_EXPORT(orv_kestle_erfl, (long double x), (x))

// The computation, out of line: the export reaches it by a jump, with the
// arguments where its caller put them. The core itself, not math::erf, which
// takes its argument by value: the core reads x where the caller stored it.
ORV_KESTLE_BODY long double orv_kestle_erfl_body(long double x) noexcept {
  return math::detail::erf_imp(x, false, math::policies::c99_policy(), math::tools::precision_tag64());
}

// Load-time initialisation of this file: the erf tables, then the Lanczos tables.
namespace {
using namespace orv_kestle::math;
const detail::file_initialization<detail::erf_initializer<long double, policies::c99_policy, tools::precision_tag64>,
                                  lanczos::lanczos_initializer<lanczos::lanczos17m64, long double>>
    load_time_tables;
}  // namespace
