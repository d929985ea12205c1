// The cost of the control-word guard of the exports, function by function:
// each exported body compiled here twice, as the library builds it (a jump
// to the body behind the control-word check) and without the guard, both
// out of line, on the same arguments. The difference is
// what the guard adds where the caller's control word is already the default:
// one fnstcw, one compare, and whatever the guarded form changes in the code
// around them. Names: guard:FUNCTION/REGIME/IMPL/MODE with IMPL "guarded" or
// "unguarded" (benchmarks of the form FUNCTION/REGIME/ours/... measure the
// library's own export).
#include <cmath>

#include "bench_support.hpp"
#include "math/fp_environment.hpp"
#include "math/cbrt.hpp"
#include "math/erf.hpp"
#include "math/expm1_log1p.hpp"
#include "math/gamma.hpp"
#include "math/hypot.hpp"
#include "math/inverse_hyperbolic.hpp"

namespace {

using namespace kestle_bench;
namespace math = orv_kestle::math;
using math::policies::c99_policy;

// One function's two forms: Core is a lambda type with the export's body.
// The guarded form is written as the exports are: a jump to the body when the
// caller's control word is the default, the cold path otherwise.
template <class Core>
[[gnu::noinline]] long double unguarded(long double x) {
  return Core()(x);
}
template <class Core>
[[gnu::naked, gnu::noinline]] long double guarded(long double) {
  ORV_KESTLE_CONTROL_WORD_DISPATCH(unguarded<Core>, math::detail::under_default_control_word_from<unguarded<Core>, long double>);
}
template <class Core>
[[gnu::noinline]] long double unguarded2(long double x, long double y) {
  return Core()(x, y);
}
template <class Core>
[[gnu::naked, gnu::noinline]] long double guarded2(long double, long double) {
  ORV_KESTLE_CONTROL_WORD_DISPATCH(unguarded2<Core>,
                                   math::detail::under_default_control_word_from<unguarded2<Core>, long double, long double>);
}

#define KESTLE_CORE(name, body)                                  \
  struct name {                                                  \
    long double operator()(const long double& v) const noexcept { \
      return body;                                               \
    }                                                            \
  }

KESTLE_CORE(erf_core, math::erf(v, c99_policy()));
KESTLE_CORE(erfc_core, math::policies::check_final_result(
                           math::detail::erf_imp(v, true, c99_policy(), math::tools::precision_tag64())));
KESTLE_CORE(expm1_core, math::expm1(v, c99_policy()));
KESTLE_CORE(log1p_core, math::log1p(v, c99_policy()));
KESTLE_CORE(tgamma_core, math::tgamma(v, c99_policy()));
KESTLE_CORE(lgamma_core, math::lgamma(v, c99_policy()));
KESTLE_CORE(asinh_core, math::asinh(v, c99_policy()));
KESTLE_CORE(acosh_core, math::acosh(v, c99_policy()));
KESTLE_CORE(atanh_core, math::atanh(v, c99_policy()));
KESTLE_CORE(cbrt_core, math::cbrt(v, c99_policy()));
#undef KESTLE_CORE

struct hypot_core {
  long double operator()(const long double& v, const long double& w) const noexcept {
    return math::hypot(v, w, c99_policy());
  }
};

template <class Core>
bench_case<unary> pair(const char* function, const char* regime, sampler x) {
  return {function, regime, x, {}, guarded<Core>, unguarded<Core>, "unguarded"};
}

// One regime per function where the call is short, so that the guard's share
// shows; the guarded form is measured as "ours".
const int guard_cases = add(std::vector<bench_case<unary>>{
    pair<erf_core>("guard:erfl", "[1e-10,0.5)", uniform(1e-10L, 0.5L)),
    pair<erfc_core>("guard:erfcl", "[0,0.5)", uniform(0, 0.5L)),
    pair<expm1_core>("guard:expm1l", "|x|<=0.5", uniform(-0.5L, 0.5L)),
    pair<expm1_core>("guard:expm1l", "0.5<|x|<40", either_sign(uniform(0.5L, 40))),
    pair<log1p_core>("guard:log1pl", "|x|<=0.5", uniform(-0.5L, 0.5L)),
    pair<tgamma_core>("guard:tgammal", "integers 1..169", integers(1, 169)),
    pair<lgamma_core>("guard:lgammal", "(0,3)", uniform(3.3e-10L, 3)),
    pair<asinh_core>("guard:asinhl", "3.3e-10<=x<1.8e-5", log_uniform(3.3e-10L, 1.8e-5L)),
    pair<acosh_core>("guard:acoshl", "[1.5,3e9]", log_uniform(1.5L, 3e9L)),
    pair<atanh_core>("guard:atanhl", "3.3e-10<=|x|<1.8e-5", either_sign(log_uniform(3.3e-10L, 1.8e-5L))),
    pair<cbrt_core>("guard:cbrtl", "1e-300..1e300", either_sign(log_uniform(1e-300L, 1e300L))),
});

const int guard_binary = add(std::vector<bench_case<binary>>{
    {"guard:hypotl", "1..1e6", log_uniform(1, 1e6L), log_uniform(1, 1e6L), guarded2<hypot_core>, unguarded2<hypot_core>,
     "unguarded"},
});

}  // namespace
