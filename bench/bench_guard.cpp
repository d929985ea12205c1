// The cost of the control-word guard of the exports, function by function:
// each export (the dispatch, then its body) against its body called directly,
// on the same arguments. The difference is what the guard adds where the
// caller's control word is already the default: one fnstcw, one compare and
// a jump. Both come from the static archive, so neither call goes through the
// PLT; this file is its own program (kestle_bench_guard), since the bodies are
// hidden in the shared object. Names: guard:FUNCTION/REGIME/IMPL/MODE with
// IMPL "guarded" or "unguarded" (benchmarks of the form FUNCTION/REGIME/ours/...
// measure the library's own export).
#include "bench_support.hpp"
#include "orv_kestle_math_c99l.h"

// The exports' bodies, hidden in the shared object and linked here from the
// static archive.
extern "C" {
long double orv_kestle_erfl_body(long double) noexcept;
long double orv_kestle_erfcl_body(long double) noexcept;
long double orv_kestle_expm1l_body(long double) noexcept;
long double orv_kestle_log1pl_body(long double) noexcept;
long double orv_kestle_tgammal_body(long double) noexcept;
long double orv_kestle_lgammal_body(long double) noexcept;
long double orv_kestle_asinhl_body(long double) noexcept;
long double orv_kestle_acoshl_body(long double) noexcept;
long double orv_kestle_atanhl_body(long double) noexcept;
long double orv_kestle_cbrtl_body(long double) noexcept;
long double orv_kestle_hypotl_body(long double, long double) noexcept;
}

namespace {

using namespace kestle_bench;

bench_case<unary> pair(const char* function, const char* regime, sampler x, unary guarded, unary unguarded) {
  return {function, regime, x, {}, guarded, unguarded, "unguarded"};
}

// One regime per function where the call is short, so that the guard's share
// shows; the guarded form is measured as "ours".
const int guard_cases = add(std::vector<bench_case<unary>>{
    pair("guard:erfl", "[1e-10,0.5)", uniform(1e-10L, 0.5L), orv_kestle_erfl, orv_kestle_erfl_body),
    pair("guard:erfcl", "[0,0.5)", uniform(0, 0.5L), orv_kestle_erfcl, orv_kestle_erfcl_body),
    pair("guard:expm1l", "|x|<=0.5", uniform(-0.5L, 0.5L), orv_kestle_expm1l, orv_kestle_expm1l_body),
    pair("guard:expm1l", "0.5<|x|<40", either_sign(uniform(0.5L, 40)), orv_kestle_expm1l, orv_kestle_expm1l_body),
    pair("guard:log1pl", "|x|<=0.5", uniform(-0.5L, 0.5L), orv_kestle_log1pl, orv_kestle_log1pl_body),
    pair("guard:tgammal", "integers 1..169", integers(1, 169), orv_kestle_tgammal, orv_kestle_tgammal_body),
    pair("guard:lgammal", "(0,3)", uniform(3.3e-10L, 3), orv_kestle_lgammal, orv_kestle_lgammal_body),
    pair("guard:asinhl", "3.3e-10<=x<1.8e-5", log_uniform(3.3e-10L, 1.8e-5L), orv_kestle_asinhl, orv_kestle_asinhl_body),
    pair("guard:acoshl", "[1.5,3e9]", log_uniform(1.5L, 3e9L), orv_kestle_acoshl, orv_kestle_acoshl_body),
    pair("guard:atanhl", "3.3e-10<=|x|<1.8e-5", either_sign(log_uniform(3.3e-10L, 1.8e-5L)), orv_kestle_atanhl, orv_kestle_atanhl_body),
    pair("guard:cbrtl", "1e-300..1e300", either_sign(log_uniform(1e-300L, 1e300L)), orv_kestle_cbrtl, orv_kestle_cbrtl_body),
});

const int guard_binary = add(std::vector<bench_case<binary>>{
    {"guard:hypotl", "1..1e6", log_uniform(1, 1e6L), log_uniform(1, 1e6L), orv_kestle_hypotl, orv_kestle_hypotl_body,
     "unguarded"},
});

}  // namespace
