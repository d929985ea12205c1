// roundl, truncl, lroundl and llroundl: ours against the platform's.
#include <cmath>
#include <limits>

#include "bench_support.hpp"
#include "orv_kestle_math_c99l.h"

namespace {

using namespace kestle_bench;

const long double inf = std::numeric_limits<long double>::infinity();
const long double nan = std::numeric_limits<long double>::quiet_NaN();

// n + 1/2 for integers n in [-1000, 1000]: the halfway cases.
sampler halfway() {
  const sampler n = integers(-1000, 1000);
  return [n](rng& g) { return n(g) + 0.5L; };
}

std::vector<regime_row> rows(bool to_integer) {
  std::vector<regime_row> v = {
      row("|x|<0.5", uniform(-0.4999L, 0.4999L)),
      row("|x| 0.5..1e6", either_sign(uniform(0.5L, 1e6L))),
      // The same arguments as a caller passes a value it has just computed.
      row("|x| 0.5..1e6, from an x87 register", either_sign(uniform(0.5L, 1e6L))).from_x87_register(),
      row("halfway n+0.5", halfway()),
      row("|x| 1e6..9e18", either_sign(log_uniform(1e6L, 9e18L))),
  };
  // Beyond 2^63 the floating results are the argument; the integer results
  // are rounding errors.
  const sampler huge = either_sign(log_uniform(0x1p63L, 1e4000L));
  v.push_back(to_integer ? row("|x|>=2^63 (error)", huge).apart() : row("|x|>=2^63", huge));
  v.push_back(row("special: inf nan", one_of({inf, -inf, nan})).apart());
  return v;
}

const int round_cases = add(function_pair<unary>{"roundl", orv_kestle_roundl, roundl, "roundl"}, rows(false));
const int trunc_cases = add(function_pair<unary>{"truncl", orv_kestle_truncl, truncl, "truncl"}, rows(false));
const int lround_cases = add(function_pair<to_long>{"lroundl", orv_kestle_lroundl, lroundl, "lroundl"}, rows(true));
const int llround_cases =
    add(function_pair<to_llong>{"llroundl", orv_kestle_llroundl, llroundl, "llroundl"}, rows(true));

}  // namespace
