#include "orv_kestle_math_c99l.h"

#include "math/fp_environment.hpp"
#include "math/erf.hpp"
#include "math/lanczos.hpp"
#include "math/load_time.hpp"

namespace {
namespace math = orv_kestle::math;

// The computation, out of line: the export reaches it by a jump, with the
// arguments where its caller put them. The steps of math::erf, written here
// so that they read x in place: the template takes its argument by value,
// and its inlined copy of x would be stored again.
[[gnu::noinline]] long double erfl_body(long double x) noexcept {
  return math::detail::erf_imp(x, false, math::policies::c99_policy(), math::tools::precision_tag64());
}
}  // namespace

extern "C" [[gnu::naked]] long double orv_kestle_erfl(long double) noexcept {
  ORV_KESTLE_CONTROL_WORD_DISPATCH(erfl_body, math::detail::under_default_control_word_from<erfl_body, long double>);
}

// Load-time initialisation of this file: the erf tables, then the Lanczos tables.
namespace {
using namespace orv_kestle::math;
const detail::file_initialization<detail::erf_initializer<long double, policies::c99_policy, tools::precision_tag64>,
                                  lanczos::lanczos_initializer<lanczos::lanczos17m64, long double>>
    load_time_tables;
}  // namespace
