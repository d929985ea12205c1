// erf and erfc: ours against the platform's erfl and erfcl, per interval of
// the rational approximations.
#include <cmath>
#include <limits>

#include "bench_support.hpp"
#include "orv_kestle_math_c99l.h"

namespace {

using namespace kestle_bench;

const long double inf = std::numeric_limits<long double>::infinity();
const long double nan = std::numeric_limits<long double>::quiet_NaN();

const int erf_cases = add(std::vector<bench_case<unary>>{
    // z(1.125 + c).
    {"erfl", "0<x<1e-10", log_uniform(1e-300L, 1e-10L), {}, orv_kestle_erfl, erfl, "erfl"},
    // z(Y + P/Q) in z^2.
    {"erfl", "[1e-10,0.5)", uniform(1e-10L, 0.5L), {}, orv_kestle_erfl, erfl, "erfl"},
    // 1 - erfc: the rational in z - offset, times expl(-z^2)/z.
    {"erfl", "[0.5,1.5)", uniform(0.5L, 1.5L), {}, orv_kestle_erfl, erfl, "erfl"},
    {"erfl", "[1.5,2.5)", uniform(1.5L, 2.5L), {}, orv_kestle_erfl, erfl, "erfl"},
    {"erfl", "[2.5,4.5)", uniform(2.5L, 4.5L), {}, orv_kestle_erfl, erfl, "erfl"},
    {"erfl", "[4.5,6.4)", uniform(4.5L, 6.4L), {}, orv_kestle_erfl, erfl, "erfl"},
    // At and above the cut-off: exactly 1.
    {"erfl", "x>=6.4 (1)", uniform(6.5L, 100), {}, orv_kestle_erfl, erfl, "erfl"},
    // Negative arguments go through one recursive call.
    {"erfl", "(-6.4,0)", uniform(-6.4L, 0), {}, orv_kestle_erfl, erfl, "erfl"},
    {"erfl", "special: 0 inf nan denormal", one_of({0.0L, -0.0L, inf, -inf, nan, 0x1p-16400L}), {}, orv_kestle_erfl, erfl,
     "erfl"},
});

const int erfc_cases = add(std::vector<bench_case<unary>>{
    {"erfcl", "[0,0.5)", uniform(0, 0.5L), {}, orv_kestle_erfcl, erfcl, "erfcl"},
    {"erfcl", "[0.5,1.5)", uniform(0.5L, 1.5L), {}, orv_kestle_erfcl, erfcl, "erfcl"},
    {"erfcl", "[1.5,2.5)", uniform(1.5L, 2.5L), {}, orv_kestle_erfcl, erfcl, "erfcl"},
    {"erfcl", "[2.5,4.5)", uniform(2.5L, 4.5L), {}, orv_kestle_erfcl, erfcl, "erfcl"},
    // The rational in 1/z.
    {"erfcl", "[4.5,30)", uniform(4.5L, 30), {}, orv_kestle_erfcl, erfcl, "erfcl"},
    // Tiny and denormal results, then underflow to 0 before the cut-off.
    {"erfcl", "[30,110)", uniform(30, 110), {}, orv_kestle_erfcl, erfcl, "erfcl"},
    {"erfcl", "x>=110 (0)", uniform(110, 1e6L), {}, orv_kestle_erfcl, erfcl, "erfcl"},
    // 1 + erf(|x|) and 2 - erfc(|x|).
    {"erfcl", "(-0.5,0)", uniform(-0.5L, 0), {}, orv_kestle_erfcl, erfcl, "erfcl"},
    {"erfcl", "(-10,-0.5]", uniform(-10, -0.5L), {}, orv_kestle_erfcl, erfcl, "erfcl"},
    {"erfcl", "special: 0 inf nan", one_of({0.0L, -0.0L, inf, -inf, nan}), {}, orv_kestle_erfcl, erfcl, "erfcl"},
});

// The floors: the one expl(-(z*z)) that erf makes on [0.5, 6.4) and erfc on
// [0.5, 110), of |z| for negative z.
long double erf_calls(long double z, bool complement) {
  if (z < 0) return erf_calls(-z, complement && z < -0.5f);
  const long double cutoff = complement ? 110.0L : 6.4f;
  return z >= 0.5f && z < cutoff ? expl(-(z * z)) : 0;
}
long double erf_floor(long double z) { return erf_calls(z, false); }
long double erfc_floor(long double z) { return erf_calls(z, true); }

const int floors = add(std::vector<floor_case>{
    {"erfl", "[0.5,1.5)", erf_floor},
    {"erfl", "[1.5,2.5)", erf_floor},
    {"erfl", "[2.5,4.5)", erf_floor},
    {"erfl", "[4.5,6.4)", erf_floor},
    {"erfl", "(-6.4,0)", erf_floor},
    {"erfcl", "[0.5,1.5)", erfc_floor},
    {"erfcl", "[1.5,2.5)", erfc_floor},
    {"erfcl", "[2.5,4.5)", erfc_floor},
    {"erfcl", "[4.5,30)", erfc_floor},
    {"erfcl", "[30,110)", erfc_floor},
    {"erfcl", "(-10,-0.5]", erfc_floor},
});

const int scaling = add(std::vector<scaling_case>{
    {"erfl", "[0.5,1.5)", uniform(0.5L, 1.5L), {{"ours", orv_kestle_erfl}, {"libm:erfl", erfl}}},
});

}  // namespace
