// erf and erfc: ours against the platform's erfl and erfcl, per interval of
// the rational approximations.
#include <cmath>
#include <limits>

#include "bench_support.hpp"
#include "math/erf.hpp"
#include "orv_kestle_math_c99l.h"

namespace {

using namespace kestle_bench;

const long double inf = std::numeric_limits<long double>::infinity();
const long double nan = std::numeric_limits<long double>::quiet_NaN();

// The cut-offs of the core: erf is 1 from the first on, erfc 0 from the
// second on.
using limits = orv_kestle::math::detail::erf_limits;
constexpr long double erf_cutoff = orv_kestle::math::fp::value_of(limits::erf_cutoff);
constexpr long double erfc_cutoff = orv_kestle::math::fp::value_of(limits::erfc_cutoff);

// The floors: the one expl(-(z*z)) that erf makes on [0.5, erf_cutoff) and
// erfc on [0.5, erfc_cutoff), of |z| for negative z.
long double erf_calls(long double z, bool complement) {
  if (z < 0) return erf_calls(-z, complement && z < -0.5f);
  const long double cutoff = complement ? erfc_cutoff : erf_cutoff;
  return z >= 0.5f && z < cutoff ? expl(-(z * z)) : 0;
}
long double erf_floor(long double z) { return erf_calls(z, false); }
long double erfc_floor(long double z) { return erf_calls(z, true); }

const int erf_cases = add(function_pair<unary>{"erfl", orv_kestle_erfl, erfl, "erfl"}, {
    // z(1.125 + c).
    row("0<x<1e-10", log_uniform(1e-300L, 1e-10L)),
    // The arguments of the tiny form a user's data reaches most.
    row("(1e-20,1e-10)", log_uniform(1e-20L, 1e-10L)),
    // z(Y + P/Q) in z^2.
    row("[1e-10,0.5)", uniform(1e-10L, 0.5L)),
    // 1 - erfc: the rational in z - offset, times expl(-z^2)/z.
    row("[0.5,1.5)", uniform(0.5L, 1.5L)).with_floor(erf_floor),
    row("[1.5,2.5)", uniform(1.5L, 2.5L)).with_floor(erf_floor),
    row("[2.5,4.5)", uniform(2.5L, 4.5L)).with_floor(erf_floor),
    row(label("[4.5,%s)", erf_cutoff), uniform(4.5L, erf_cutoff)).with_floor(erf_floor),
    // At and above the cut-off: exactly 1.
    row(label("x>=%s (1)", erf_cutoff), uniform(erf_cutoff, 100)),
    // Negative arguments go through one recursive call.
    row(label("(-%s,0)", erf_cutoff), uniform(-erf_cutoff, 0)).with_floor(erf_floor),
    row("special: 0 inf nan denormal", one_of({0.0L, -0.0L, inf, -inf, nan, 0x1p-16400L})).apart(),
});

const int erfc_cases = add(function_pair<unary>{"erfcl", orv_kestle_erfcl, erfcl, "erfcl"}, {
    row("0<x<1e-10", log_uniform(1e-300L, 1e-10L)),
    row("[0,0.5)", uniform(0, 0.5L)),
    row("[0.5,1.5)", uniform(0.5L, 1.5L)).with_floor(erfc_floor),
    row("[1.5,2.5)", uniform(1.5L, 2.5L)).with_floor(erfc_floor),
    row("[2.5,4.5)", uniform(2.5L, 4.5L)).with_floor(erfc_floor),
    // The rational in 1/z.
    row("[4.5,30)", uniform(4.5L, 30)).with_floor(erfc_floor),
    // Tiny and denormal results, then underflow to 0 before the cut-off.
    row(label("[30,%s)", erfc_cutoff), uniform(30, erfc_cutoff)).with_floor(erfc_floor),
    row(label("x>=%s (0)", erfc_cutoff), uniform(erfc_cutoff, 1e6L)),
    // 1 + erf(|x|) and 2 - erfc(|x|).
    row("(-0.5,0)", uniform(-0.5L, 0)),
    row("(-10,-0.5]", uniform(-10, -0.5L)).with_floor(erfc_floor),
    row("special: 0 inf nan", one_of({0.0L, -0.0L, inf, -inf, nan})).apart(),
});

const int scaling = add(std::vector<scaling_case>{
    {"erfl", "[0.5,1.5)", uniform(0.5L, 1.5L), {{"ours", orv_kestle_erfl}, {"libm:erfl", erfl}}},
});

}  // namespace
