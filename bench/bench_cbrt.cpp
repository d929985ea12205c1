// cbrt: ours against the platform's cbrtl.
#include <cmath>
#include <limits>

#include "bench_support.hpp"
#include "orv_kestle_math_c99l.h"

namespace {

using namespace kestle_bench;

const long double inf = std::numeric_limits<long double>::infinity();
const long double nan = std::numeric_limits<long double>::quiet_NaN();
const long double max = std::numeric_limits<long double>::max();

const int cbrt_cases = add(function_pair<unary>{"cbrtl", orv_kestle_cbrtl, cbrtl, "cbrtl"}, {
    // Scaling by an integer power of two, Halley's iteration with the cube.
    row("|x| 1e-10..1e10", either_sign(log_uniform(1e-10L, 1e10L))),
    // |q| > 63: ldexpl.
    row("|x| 1e-4900..1e4900", either_sign(log_uniform(1e-4900L, 1e4900L))),
    // Exponent above 16380: the iteration without the cube.
    row("x>2^16380", log_uniform(0x1p16381L, max)),
    row("denormal", log_uniform(0x1p-16445L, 0x1p-16383L)),
    row("special: 0 inf nan", one_of({0.0L, -0.0L, inf, -inf, nan})).apart(),
});

}  // namespace
