#include "orv_kestle_math_c99l.h"

#include "math/fp_environment.hpp"
#include "math/gamma.hpp"
#include "math/lanczos.hpp"
#include "math/load_time.hpp"

namespace math = orv_kestle::math;

ORV_KESTLE_GUARDED_EXPORT(orv_kestle_lgammal, (long double x), (x))

// The computation, out of line: the export reaches it by a jump, with the
// arguments where its caller put them.
ORV_KESTLE_BODY long double orv_kestle_lgammal_body(long double x) noexcept {
  return math::lgamma(x, math::policies::c99_policy());
}

// Load-time initialisation of this file: the lgamma tables, then the Lanczos tables.
namespace {
using namespace orv_kestle::math;
const detail::file_initialization<detail::lgamma_initializer<long double, policies::c99_policy>,
                                  lanczos::lanczos_initializer<lanczos::lanczos17m64, long double>>
    load_time_tables;
}  // namespace
