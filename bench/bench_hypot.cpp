// hypot: ours against the platform's hypotl.
#include <cmath>
#include <limits>

#include "bench_support.hpp"
#include "orv_kestle_math_c99l.h"

namespace {

using namespace kestle_bench;

const long double inf = std::numeric_limits<long double>::infinity();
// Both special lists hold inf and nan, so the two can meet; C's Annex F defines hypot(inf, nan) as
// +inf.
const long double nan = std::numeric_limits<long double>::quiet_NaN();

// Squaring 1e4000 would overflow and squaring 1e-4000 would underflow to 0, so the wide row needs
// the ratio form. In "y negligible", |y| <= 1e-20 stays below 2^-63, about 1.08e-19, while x is at
// least 1.
const int hypot_cases = add(std::vector<bench_case<binary>>{
    // L sqrt(1 + (s/L)^2).
    {"hypotl", "comparable |x|,|y| in 1..1e3", either_sign(log_uniform(1, 1e3L)), either_sign(log_uniform(1, 1e3L)),
     orv_kestle_hypotl, hypotl, "hypotl"},
    {"hypotl", "|x|,|y| 1e-4000..1e4000", either_sign(log_uniform(1e-4000L, 1e4000L)),
     either_sign(log_uniform(1e-4000L, 1e4000L)), orv_kestle_hypotl, hypotl, "hypotl"},
    // s <= L 2^-63: L itself.
    {"hypotl", "y negligible", uniform(1, 2), either_sign(log_uniform(1e-30L, 1e-20L)), orv_kestle_hypotl, hypotl,
     "hypotl"},
    {"hypotl", "special: inf nan 0", one_of({inf, -inf, nan, 0, 1}), one_of({inf, nan, -0.0L, 2}), orv_kestle_hypotl,
     hypotl, "hypotl"},
});

}  // namespace
