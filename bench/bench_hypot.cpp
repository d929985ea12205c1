// hypot: ours against the platform's hypotl.
#include <cmath>
#include <limits>

#include "bench_support.hpp"
#include "orv_kestle_math_c99l.h"

namespace {

using namespace kestle_bench;

const long double inf = std::numeric_limits<long double>::infinity();
const long double nan = std::numeric_limits<long double>::quiet_NaN();
const long double max = std::numeric_limits<long double>::max();

const int hypot_cases = add(function_pair<binary>{"hypotl", orv_kestle_hypotl, hypotl, "hypotl"}, {
    // L sqrt(1 + (s/L)^2).
    row("comparable |x|,|y| in 1..1e3", either_sign(log_uniform(1, 1e3L)), either_sign(log_uniform(1, 1e3L))),
    row("|x|,|y| 1e-4000..1e4000", either_sign(log_uniform(1e-4000L, 1e4000L)),
        either_sign(log_uniform(1e-4000L, 1e4000L))),
    // s <= L 2^-63: L itself.
    row("y negligible", uniform(1, 2), either_sign(log_uniform(1e-30L, 1e-20L))),
    // Scaled by a power of two: the squares would leave the range.
    row("denormal |x|,|y|", log_uniform(0x1p-16445L, 0x1p-16382L), log_uniform(0x1p-16445L, 0x1p-16382L)),
    row("|x|,|y| near the largest value", log_uniform(0x1p16382L, max), log_uniform(0x1p16374L, max)),
    row("special: inf nan 0", one_of({inf, -inf, nan, 0, 1}), one_of({inf, nan, -0.0L, 2})).apart(),
});

}  // namespace
