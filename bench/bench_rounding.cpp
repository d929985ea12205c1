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

template <class F>
std::vector<bench_case<F>> cases(const char* function, F ours, F platform, bool to_integer) {
  std::vector<bench_case<F>> v = {
      {function, "|x|<0.5", uniform(-0.4999L, 0.4999L), {}, ours, platform, function},
      {function, "|x| 0.5..1e6", either_sign(uniform(0.5L, 1e6L)), {}, ours, platform, function},
      // The same arguments as a caller passes a value it has just computed.
      {function, "|x| 0.5..1e6, from an x87 register", either_sign(uniform(0.5L, 1e6L)), {}, ours, platform, function,
       false, FE_INEXACT, true},
      {function, "halfway n+0.5", halfway(), {}, ours, platform, function},
      {function, "|x| 1e6..9e18", either_sign(log_uniform(1e6L, 9e18L)), {}, ours, platform, function},
  };
  // Beyond 2^63 the floating results are the argument; the integer results
  // are rounding errors.
  v.push_back({function, to_integer ? "|x|>=2^63 (error)" : "|x|>=2^63", either_sign(log_uniform(0x1p63L, 1e4000L)), {},
               ours, platform, function});
  v.push_back({function, "special: inf nan", one_of({inf, -inf, nan}), {}, ours, platform, function});
  return v;
}

const int round_cases = add(cases<unary>("roundl", orv_kestle_roundl, roundl, false));
const int trunc_cases = add(cases<unary>("truncl", orv_kestle_truncl, truncl, false));
const int lround_cases = add(cases<to_long>("lroundl", orv_kestle_lroundl, lroundl, true));
const int llround_cases = add(cases<to_llong>("llroundl", orv_kestle_llroundl, llroundl, true));

}  // namespace
