#include "orv_kestle_math_c99l.h"

#include "math/control_word.hpp"
#include "math/next.hpp"
#include "math/lanczos.hpp"
#include "math/load_time.hpp"

namespace {
namespace math = orv_kestle::math;

// The computation, out of line: the export reaches it by a jump, with the
// arguments where its caller put them.
[[gnu::noinline]] long double nextafterl_body(long double x, long double y) noexcept {
  return math::nextafter(x, y, math::policies::c99_policy());
}
}  // namespace

extern "C" long double orv_kestle_nextafterl(long double x, long double y) noexcept {
  // The common steps, a normal value to a normal neighbour, are exact on the
  // encoding and need no control-word guard; the rest runs under it.
  if (long double r; math::nextafter_on_encoding(x, y, math::policies::c99_policy(), &r)) return r;
  if (math::detail::default_control_word_in_place()) return nextafterl_body(x, y);
  return math::detail::under_default_control_word<nextafterl_body>(math::detail::encoding_of(x),
                                                                   math::detail::encoding_of(y));
}

// Load-time initialisation of this file: the Lanczos tables, then the minimum-shift value.
namespace {
using namespace orv_kestle::math;
const detail::file_initialization<lanczos::lanczos_initializer<lanczos::lanczos17m64, long double>,
                                  detail::min_shift_initializer<long double>>
    load_time_tables;
}  // namespace
