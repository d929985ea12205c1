// nextafter and nexttoward: ours against the platform's nextafterl and
// nexttowardl.
#include <cmath>
#include <limits>

#include "bench_support.hpp"
#include "orv_kestle_math_c99l.h"

namespace {

using namespace kestle_bench;

const long double inf = std::numeric_limits<long double>::infinity();
const long double nan = std::numeric_limits<long double>::quiet_NaN();
const long double max = std::numeric_limits<long double>::max();
const long double min_normal = std::numeric_limits<long double>::min();

const sampler up_or_down = one_of({inf, -inf});

const std::vector<regime_row> rows = {
    // Stepped on the encoding: the significand incremented or decremented.
    row("normal, either direction", either_sign(log_uniform(1e-300L, 1e300L)), up_or_down),
    // Towards zero from a power of two: the step of the binade below.
    row("powers of two towards 0", either_sign(one_of({0x1p-100L, 0.25L, 1, 0x1p10L, 0x1p300L})), constant(0)),
    // Below 2^-16317, where the arithmetic steps would scale by 2^128: on
    // the encoding as well.
    row("normal below 2^-16317", either_sign(log_uniform(min_normal, 0x1p-16317L)), up_or_down),
    // Zero and denormals: the smallest-value step, MXCSR read.
    row("zero and denormals", either_sign(mixed(0.25, constant(0), log_uniform(0x1p-16445L, 0x1p-16390L))), up_or_down),
    row("x == y", uniform(-10, 10)).y_equals_x(),
    row("special: nan inf max", one_of({nan, inf, -inf, max, -max}), one_of({nan, inf, -inf, 0})).apart(),
};

const int nextafter_cases = add(function_pair<binary>{"nextafterl", orv_kestle_nextafterl, nextafterl, "nextafterl"}, rows);
const int nexttoward_cases =
    add(function_pair<binary>{"nexttowardl", orv_kestle_nexttowardl, nexttowardl, "nexttowardl"}, rows);

}  // namespace
