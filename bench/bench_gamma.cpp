// tgamma and lgamma: ours against the platform's tgammal and lgammal (and
// lgammal_r, which stores the sign in the caller's variable instead of the
// global signgam, in the thread-scaling figure).
#include <cfenv>
#include <cmath>
#include <limits>

#include "bench_support.hpp"
#include "orv_kestle_math_c99l.h"

namespace {

using namespace kestle_bench;

const long double inf = std::numeric_limits<long double>::infinity();
const long double nan = std::numeric_limits<long double>::quiet_NaN();

// The reentrant form, with the sign in a local.
long double platform_lgammal_r(long double x) {
  int sign;
  return lgammal_r(x, &sign);
}

const int tgamma_cases = add(std::vector<bench_case<unary>>{
    // The factorial table.
    {"tgammal", "integers 1..169", integers(1, 169), {}, orv_kestle_tgammal, tgammal, "tgammal"},
    // 1/x - gamma.
    {"tgammal", "tiny 0<x<3.3e-10", log_uniform(1e-300L, 3.2e-10L), {}, orv_kestle_tgammal, tgammal, "tgammal"},
    // The Lanczos sum with powl and expl.
    {"tgammal", "Lanczos (0,20)", uniform(3.3e-10L, 20), {}, orv_kestle_tgammal, tgammal, "tgammal"},
    {"tgammal", "Lanczos [20,170)", uniform(20, 170), {}, orv_kestle_tgammal, tgammal, "tgammal"},
    // The power split in two.
    {"tgammal", "split power [1000,1755)", uniform(1000, 1755), {}, orv_kestle_tgammal, tgammal, "tgammal"},
    // Up to 20 divisions, then the Lanczos step in (0, 1).
    {"tgammal", "shifted negatives (-20,0)", uniform(-20, 0), {}, orv_kestle_tgammal, tgammal, "tgammal"},
    // sinl and a recursive call.
    {"tgammal", "reflection (-170,-20]", uniform(-170, -20), {}, orv_kestle_tgammal, tgammal, "tgammal"},
    {"tgammal", "special: poles inf nan overflow", one_of({0.0L, -0.0L, -1, -20, inf, -inf, nan, 2000}), {},
     orv_kestle_tgammal, tgammal, "tgammal"},
    // The flag guard with other caller flags than inexact: none at all (the
    // x87 flags are cleared on the way out), or invalid only (the inexact the
    // computation raises must be taken out of the x87 environment again).
    {"tgammal", "Lanczos (0,20), caller flags clear", uniform(3.3e-10L, 20), {}, orv_kestle_tgammal, tgammal, "tgammal",
     false, 0},
    {"tgammal", "Lanczos (0,20), caller flag invalid only", uniform(3.3e-10L, 20), {}, orv_kestle_tgammal, tgammal,
     "tgammal", false, FE_INVALID},
});

const int lgamma_cases = add(std::vector<bench_case<unary>>{
    {"lgammal", "tiny |x|<3.3e-10", either_sign(log_uniform(1e-300L, 3.2e-10L)), {}, orv_kestle_lgammal, lgammal,
     "lgammal"},
    // The rational approximations near 1 and 2, and in [2, 3).
    {"lgammal", "(0,3)", uniform(3.3e-10L, 3), {}, orv_kestle_lgammal, lgammal, "lgammal"},
    // Reductions into [2, 3), one logl each.
    {"lgammal", "[3,15)", uniform(3, 15), {}, orv_kestle_lgammal, lgammal, "lgammal"},
    // logl of tgamma.
    {"lgammal", "[15,100)", uniform(15, 100), {}, orv_kestle_lgammal, lgammal, "lgammal"},
    // The scaled Lanczos sum and two logl.
    {"lgammal", "[100,1e6)", log_uniform(100, 1e6L), {}, orv_kestle_lgammal, lgammal, "lgammal"},
    {"lgammal", "[1e6,1e4000)", log_uniform(1e6L, 1e4000L), {}, orv_kestle_lgammal, lgammal, "lgammal"},
    // sinl, logl and a recursive call.
    {"lgammal", "negative (-100,0)", uniform(-100, -3.3e-10L), {}, orv_kestle_lgammal, lgammal, "lgammal"},
    {"lgammal", "special: poles inf nan", one_of({0.0L, -0.0L, -1, -2, inf, -inf, nan}), {}, orv_kestle_lgammal, lgammal,
     "lgammal"},
    {"lgammal", "(0,3), caller flags clear", uniform(3.3e-10L, 3), {}, orv_kestle_lgammal, lgammal, "lgammal", false, 0},
    {"lgammal", "(0,3), caller flag invalid only", uniform(3.3e-10L, 3), {}, orv_kestle_lgammal, lgammal, "lgammal", false,
     FE_INVALID},
});

const int scaling = add(std::vector<scaling_case>{
    {"lgammal", "(0,3)", uniform(3.3e-10L, 3),
     {{"ours", orv_kestle_lgammal}, {"libm:lgammal", lgammal}, {"libm:lgammal_r", platform_lgammal_r}}},
    {"tgammal", "Lanczos (0,20)", uniform(3.3e-10L, 20), {{"ours", orv_kestle_tgammal}, {"libm:tgammal", tgammal}}},
});

}  // namespace
