#include "orv_kestle_math_c99l.h"

#include "math/fp_environment.hpp"
#include "math/hypot.hpp"
#include "math/lanczos.hpp"
#include "math/load_time.hpp"

namespace math = orv_kestle::math;

ORV_KESTLE_GUARDED_EXPORT(orv_kestle_hypotl, (long double x, long double y), (x, y))

// The computation, out of line: the export reaches it by a jump, with the
// arguments where its caller put them.
ORV_KESTLE_BODY long double orv_kestle_hypotl_body(long double x, long double y) noexcept {
  return math::hypot(x, y, math::policies::c99_policy());
}

// Load-time initialisation of this file: the Lanczos tables.
namespace {
using namespace orv_kestle::math;
const detail::file_initialization<lanczos::lanczos_initializer<lanczos::lanczos17m64, long double>> load_time_tables;
}  // namespace
