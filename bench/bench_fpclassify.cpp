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

template <class F>
std::vector<bench_case<F>> cases(const char* function, F ours, F platform) {
  return {
      {function, "random pairs", uniform(-10, 10), uniform(-10, 10), ours, platform, function},
      {function, "signed zeros", one_of({0.0L, -0.0L}), one_of({0.0L, -0.0L}), ours, platform, function},
      {function, "special: nan inf", one_of({nan, inf, -inf, 1}), one_of({nan, -nan, inf, -1}), ours, platform,
       function},
  };
}

const int copysign_cases = add(cases<binary>("copysignl", orv_kestle_copysignl, copysignl));
const int fmax_cases = add(cases<binary>("fmaxl", orv_kestle_fmaxl, fmaxl));
const int fmin_cases = add(cases<binary>("fminl", orv_kestle_fminl, fminl));

}  // namespace
