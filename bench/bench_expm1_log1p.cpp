// expm1 and log1p: ours against the platform's expm1l and log1pl.
#include <cmath>
#include <limits>

#include "bench_support.hpp"
#include "orv_kestle_math_c99l.h"

namespace {

using namespace kestle_bench;

const long double inf = std::numeric_limits<long double>::infinity();
const long double nan = std::numeric_limits<long double>::quiet_NaN();

// The floors: expm1 calls expl(x) for 0.5 < |x| < 11357 (x > 0) or 11356
// (x < 0); log1p calls log1pl(x) for x > -1 and NaN.
long double expm1_calls(long double x) {
  const long double a = fabsl(x);
  // Negated so that NaN, for which a > 0.5 is false, returns here too, along with 0.5 itself.
  if (!(a > 0.5L)) return 0;
  // The cut-offs differ by sign: 11356.5 still calls expl, -11356.5 does not. Both infinities
  // return 0.
  if (x > 0) return x >= 11357 ? 0 : expl(x);
  return a < 11356 ? expl(x) : 0;
}
// NaN fails x <= -1 and so reaches log1pl, as +inf does.
long double log1p_calls(long double x) { return x <= -1 ? 0 : log1pl(x); }

const int expm1_cases = add(function_pair<unary>{"expm1l", orv_kestle_expm1l, expm1l, "expm1l"}, {
    // Below 2^-63 the result is x itself.
    row("|x|<2^-63", either_sign(log_uniform(1e-30L, 1e-19L))),
    // The rational approximation.
    row("|x|<=0.5", uniform(-0.5L, 0.5L)),
    row("|x| 1e-10..1e-3", either_sign(log_uniform(1e-10L, 1e-3L))),
    // expl(x) - 1.
    row("0.5<|x|<40", either_sign(uniform(0.5L, 40))).with_floor(expm1_calls),
    row("40..11356", uniform(40, 11356)).with_floor(expm1_calls),
    row("-11356..-40", uniform(-11356, -40)).with_floor(expm1_calls),
    row("x<=-11356 (-1)", uniform(-20000, -11356)),
    row("special: 0 inf nan overflow", one_of({0.0L, -0.0L, inf, -inf, nan, 11400})).apart(),
});

const int log1p_cases = add(function_pair<unary>{"log1pl", orv_kestle_log1pl, log1pl, "log1pl"}, {
    row("|x|<1e-10", either_sign(log_uniform(1e-30L, 1e-10L))).with_floor(log1p_calls),
    row("|x|<=0.5", uniform(-0.5L, 0.5L)).with_floor(log1p_calls),
    row("-1<x<-0.5", uniform(-1 + 0x1p-60L, -0.5L)).with_floor(log1p_calls),
    row("0.5<x<1e30", log_uniform(0.5L, 1e30L)).with_floor(log1p_calls),
    row("1e30<=x<1e4000", log_uniform(1e30L, 1e4000L)).with_floor(log1p_calls),
    // x <= -1: domain and overflow reports.
    row("special: x<=-1 inf nan", one_of({-1, -2, -inf, inf, nan})).with_floor(log1p_calls).apart(),
});

const int scaling = add(std::vector<scaling_case>{
    {"expm1l", "|x|<=0.5", uniform(-0.5L, 0.5L), {{"ours", orv_kestle_expm1l}, {"libm:expm1l", expm1l}}},
});

}  // namespace
