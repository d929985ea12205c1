// expm1 and log1p: ours against the platform's expm1l and log1pl.
#include <cmath>
#include <limits>

#include "bench_support.hpp"
#include "orv_kestle_math_c99l.h"

namespace {

using namespace kestle_bench;

const long double inf = std::numeric_limits<long double>::infinity();
const long double nan = std::numeric_limits<long double>::quiet_NaN();

// Initialising this constant runs add() before main, so the rows register themselves and nothing
// has to call them. The empty braces stand where two-argument functions give their second sampler.
// 2^-63 is about 1.08e-19, so the bound of 1e-19 keeps the first row wholly under it; 11400 lies
// past the overflow point near 11356.5.
const int expm1_cases = add(std::vector<bench_case<unary>>{
    // Below 2^-63 the result is x itself.
    {"expm1l", "|x|<2^-63", either_sign(log_uniform(1e-30L, 1e-19L)), {}, orv_kestle_expm1l, expm1l, "expm1l"},
    // The rational approximation.
    {"expm1l", "|x|<=0.5", uniform(-0.5L, 0.5L), {}, orv_kestle_expm1l, expm1l, "expm1l"},
    {"expm1l", "|x| 1e-10..1e-3", either_sign(log_uniform(1e-10L, 1e-3L)), {}, orv_kestle_expm1l, expm1l, "expm1l"},
    // expl(x) - 1.
    {"expm1l", "0.5<|x|<40", either_sign(uniform(0.5L, 40)), {}, orv_kestle_expm1l, expm1l, "expm1l"},
    {"expm1l", "40..11356", uniform(40, 11356), {}, orv_kestle_expm1l, expm1l, "expm1l"},
    {"expm1l", "x<=-11356 (-1)", uniform(-20000, -11356), {}, orv_kestle_expm1l, expm1l, "expm1l"},
    {"expm1l", "special: 0 inf nan overflow", one_of({0.0L, -0.0L, inf, -inf, nan, 11400}), {}, orv_kestle_expm1l, expm1l,
     "expm1l"},
});

// The lower bound -1 + 2^-60 is exact in the 64-bit significand of an x87 long double but would
// round to -1, the pole, in double, hence the L suffix.
const int log1p_cases = add(std::vector<bench_case<unary>>{
    {"log1pl", "|x|<1e-10", either_sign(log_uniform(1e-30L, 1e-10L)), {}, orv_kestle_log1pl, log1pl, "log1pl"},
    {"log1pl", "|x|<=0.5", uniform(-0.5L, 0.5L), {}, orv_kestle_log1pl, log1pl, "log1pl"},
    {"log1pl", "-1<x<-0.5", uniform(-1 + 0x1p-60L, -0.5L), {}, orv_kestle_log1pl, log1pl, "log1pl"},
    {"log1pl", "0.5<x<1e30", log_uniform(0.5L, 1e30L), {}, orv_kestle_log1pl, log1pl, "log1pl"},
    // x <= -1: domain and overflow reports.
    {"log1pl", "special: x<=-1 inf nan", one_of({-1, -2, -inf, inf, nan}), {}, orv_kestle_log1pl, log1pl, "log1pl"},
});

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

// Rows reuse the function and regime strings of the cases above. The expm1l regimes left out are
// those where expm1_calls returns 0 for every argument.
const int floors = add(std::vector<floor_case>{
    {"expm1l", "0.5<|x|<40", expm1_calls},
    {"expm1l", "40..11356", expm1_calls},
    {"log1pl", "|x|<1e-10", log1p_calls},
    {"log1pl", "|x|<=0.5", log1p_calls},
    {"log1pl", "-1<x<-0.5", log1p_calls},
    {"log1pl", "0.5<x<1e30", log1p_calls},
    {"log1pl", "special: x<=-1 inf nan", log1p_calls},
});

const int scaling = add(std::vector<scaling_case>{
    {"expm1l", "|x|<=0.5", uniform(-0.5L, 0.5L), {{"ours", orv_kestle_expm1l}, {"libm:expm1l", expm1l}}},
});

}  // namespace
