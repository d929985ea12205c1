#include "orv_kestle_math_c99l.h"

#include "math/fp_environment.hpp"
#include "math/next.hpp"
#include "math/lanczos.hpp"
#include "math/load_time.hpp"

namespace math = orv_kestle::math;

// The computation, out of line, by value: the cold path below passes it the
// arguments rebuilt from their encodings.
ORV_KESTLE_BODY long double orv_kestle_nextafterl_body(long double x, long double y) noexcept {
  return math::nextafter(x, y, math::policies::c99_policy());
}

extern "C" long double orv_kestle_nextafterl(long double x, long double y) noexcept {
  // Decided exactly on the encoding, with no need of the control-word guard:
  // NaNs, x = y, zeros, denormals, infinities and every normal step but one.
  if (long double r; math::nextafter_on_encoding(x, y, math::policies::c99_policy(), &r)) return r;
  return math::detail::steps_under_default_control_word<orv_kestle_nextafterl_body>(x, y);
}

// Load-time initialisation of this file: the Lanczos tables, then the minimum-shift value.
namespace {
using namespace orv_kestle::math;
const detail::file_initialization<lanczos::lanczos_initializer<lanczos::lanczos17m64, long double>,
                                  detail::min_shift_initializer<long double>>
    load_time_tables;
}  // namespace
