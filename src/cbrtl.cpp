#include "orv_kestle_math_c99l.h"

#include "math/fp_environment.hpp"
#include "math/cbrt.hpp"
#include "math/lanczos.hpp"
#include "math/load_time.hpp"

namespace {
namespace math = orv_kestle::math;

// The computation, out of line: the export reaches it by a jump, with the
// arguments where its caller put them.
[[gnu::noinline]] long double cbrtl_body(long double x) noexcept {
  return math::cbrt(x, math::policies::c99_policy());
}
}  // namespace

extern "C" [[gnu::naked]] long double orv_kestle_cbrtl(long double) noexcept {
  ORV_KESTLE_CONTROL_WORD_DISPATCH(cbrtl_body, math::detail::under_default_control_word_from<cbrtl_body, long double>);
}

// Load-time initialisation of this file: the Lanczos tables.
namespace {
using namespace orv_kestle::math;
const detail::file_initialization<lanczos::lanczos_initializer<lanczos::lanczos17m64, long double>> load_time_tables;
}  // namespace
