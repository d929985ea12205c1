#include "orv_kestle_math_c99l.h"

#include "math/control_word.hpp"
#include "math/next.hpp"
#include "math/lanczos.hpp"
#include "math/load_time.hpp"

// The common steps, a normal value to a normal neighbour, are exact on the
// encoding and need no control-word guard; the rest runs under it.
extern "C" long double orv_kestle_nexttowardl(long double x, long double y) noexcept {
  namespace math = orv_kestle::math;
  if (long double r; math::nextafter_on_encoding(x, y, &r)) return r;
  return math::detail::with_default_control_word(
      [](const long double& v, const long double& w) noexcept {
        return math::nexttoward(v, w, math::policies::c99_policy());
      },
      x, y);
}

// Load-time initialisation of this file: the Lanczos tables, then the minimum-shift value.
namespace {
using namespace orv_kestle::math;
const detail::file_initialization<lanczos::lanczos_initializer<lanczos::lanczos17m64, long double>,
                                  detail::min_shift_initializer<long double>>
    load_time_tables;
}  // namespace
