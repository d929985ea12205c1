#include "orv_kestle_math_c99l.h"

#include "math/fp_environment.hpp"
#include "math/inverse_hyperbolic.hpp"
#include "math/lanczos.hpp"
#include "math/expm1_log1p.hpp"
#include "math/load_time.hpp"

namespace {
namespace math = orv_kestle::math;

// The computation, out of line: the export reaches it by a jump, with the
// arguments where its caller put them.
[[gnu::noinline]] long double asinhl_body(long double x) noexcept {
  return math::asinh(x, math::policies::c99_policy());
}
}  // namespace

extern "C" [[gnu::naked]] long double orv_kestle_asinhl(long double) noexcept {
  ORV_KESTLE_CONTROL_WORD_DISPATCH(asinhl_body, math::detail::under_default_control_word_from<asinhl_body, long double>);
}

// Load-time initialisation of this file: the Lanczos tables, then expm1 (filled on first use).
namespace {
using namespace orv_kestle::math;
const detail::file_initialization<lanczos::lanczos_initializer<lanczos::lanczos17m64, long double>,
                                  detail::expm1_initializer<long double, policies::c99_policy, tools::precision_tag64>>
    load_time_tables;
}  // namespace
