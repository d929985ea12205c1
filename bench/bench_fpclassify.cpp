// copysignl, fmaxl and fminl: ours against the platform's. The
// classification templates have no C peer in the same form and are not
// measured.
#include <cmath>
#include <limits>

#include "bench_support.hpp"
#include "orv_kestle_math_c99l.h"

namespace {

using namespace kestle_bench;

const long double inf = std::numeric_limits<long double>::infinity();
const long double nan = std::numeric_limits<long double>::quiet_NaN();

const std::vector<regime_row> rows = {
    row("random pairs", uniform(-10, 10), uniform(-10, 10)),
    row("signed zeros", one_of({0.0L, -0.0L}), one_of({0.0L, -0.0L})),
    row("special: nan inf", one_of({nan, inf, -inf, 1}), one_of({nan, -nan, inf, -1})).apart(),
};

const int copysign_cases = add(function_pair<binary>{"copysignl", orv_kestle_copysignl, copysignl, "copysignl"}, rows);
const int fmax_cases = add(function_pair<binary>{"fmaxl", orv_kestle_fmaxl, fmaxl, "fmaxl"}, rows);
const int fmin_cases = add(function_pair<binary>{"fminl", orv_kestle_fminl, fminl, "fminl"}, rows);

}  // namespace
