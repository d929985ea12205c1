// asinh, acosh and atanh: ours against the platform's asinhl, acoshl and
// atanhl, per closed form.
#include <cmath>
#include <limits>

#include "bench_support.hpp"
#include "math/fp_bits.hpp"
#include "orv_kestle_math_c99l.h"

namespace {

using namespace kestle_bench;

const long double inf = std::numeric_limits<long double>::infinity();
const long double nan = std::numeric_limits<long double>::quiet_NaN();

// The floors: the C library calls of each branch, on the same arguments.
// asinh's square-root step feeds log1pl(x + t) with t = expm1(log1pl(x^2)/2),
// computed by our own rational; the floor passes x + l/2, which is within a
// few percent of it, so the second call sees an argument of the same size.
constexpr long double root_eps = orv_kestle::math::fp::root_epsilon;
constexpr long double fourth_root_eps = orv_kestle::math::fp::fourth_root_epsilon;
constexpr long double one_div_root_eps = orv_kestle::math::fp::one_div_root_epsilon;

long double asinh_calls(long double x) {
  if (x >= fourth_root_eps) {
    if (x > one_div_root_eps) return x == inf ? x : logl(x);  // log(+inf) = +inf is not called for
    if (x < 0.5L) {
      const long double l = log1pl(x * x);
      return log1pl(x + l * 0.5L);
    }
    return logl(x + sqrtl(x * x + 1));
  }
  if (x <= -fourth_root_eps) return asinh_calls(-x);
  return 0;
}

long double acosh_calls(long double x) {
  if (x < 1) return 0;
  const long double y = x - 1;
  if (!(y >= root_eps)) return sqrtl(y + y);
  if (x > one_div_root_eps) return logl(x);
  if (x < 1.5L) return log1pl(y + sqrtl(y * y + (y + y)));
  return logl(x + sqrtl(x * x - 1));
}

long double atanh_calls(long double x) {
  if (!(x > -1 && x < 1)) return 0;
  const long double a = fabsl(x);
  if (!(a >= fourth_root_eps)) return 0;
  if (a < 0.5L) return log1pl(x) - log1pl(-x);
  return logl((x + 1) / (1 - x));
}

const int asinh_cases = add(function_pair<unary>{"asinhl", orv_kestle_asinhl, asinhl, "asinhl"}, {
    // x itself.
    row("|x|<3.3e-10", either_sign(log_uniform(1e-300L, 3.2e-10L))),
    // x - x^3/6.
    row("3.3e-10<=x<1.8e-5", log_uniform(3.3e-10L, 1.8e-5L)),
    // log1p(x + expm1(log1p(x^2)/2)).
    row("1.8e-5<=x<0.5", uniform(1.8e-5L, 0.5L)).with_floor(asinh_calls),
    // log(x + sqrt(x^2 + 1)).
    row("0.5<=x<=3e9", log_uniform(0.5L, 3e9L)).with_floor(asinh_calls),
    // log(x) + ln 2 + 1/(4x^2).
    row("x>3e9", log_uniform(3.1e9L, 1e4000L)).with_floor(asinh_calls),
    // -asinh(-x), the forms above on the magnitude.
    row("negative (-0.5,-1.8e-5]", uniform(-0.5L, -1.8e-5L)).with_floor(asinh_calls),
    row("negative (-3e9,-0.5]", negated(log_uniform(0.5L, 3e9L))).with_floor(asinh_calls),
    row("negative x<-3e9", negated(log_uniform(3.1e9L, 1e4000L))).with_floor(asinh_calls),
    row("special: 0 inf nan", one_of({0.0L, -0.0L, inf, -inf, nan})).with_floor(asinh_calls).apart(),
});

const int acosh_cases = add(function_pair<unary>{"acoshl", orv_kestle_acoshl, acoshl, "acoshl"}, {
    // sqrt(2y)(1 - y/12 + 3y^2/160).
    row("1<=x<1+3.3e-10", uniform(1, 1 + 3.2e-10L)),
    // log1p(y + sqrt(y^2 + 2y)).
    row("[1+3.3e-10,1.5)", uniform(1 + 3.3e-10L, 1.5L)).with_floor(acosh_calls),
    // log(x + sqrt(x^2 - 1)).
    row("[1.5,3e9]", log_uniform(1.5L, 3e9L)).with_floor(acosh_calls),
    // log(x) + ln 2.
    row("x>3e9", log_uniform(3.1e9L, 1e4000L)).with_floor(acosh_calls),
    row("special: x<1 inf nan", one_of({0.5L, -2, inf, -inf, nan})).apart(),
});

const int atanh_cases = add(function_pair<unary>{"atanhl", orv_kestle_atanhl, atanhl, "atanhl"}, {
    row("|x|<3.3e-10", either_sign(log_uniform(1e-300L, 3.2e-10L))),
    // x + x^3/3.
    row("3.3e-10<=|x|<1.8e-5", either_sign(log_uniform(3.3e-10L, 1.8e-5L))),
    // (log1p(x) - log1p(-x))/2.
    row("1.8e-5<=|x|<0.5", either_sign(uniform(1.8e-5L, 0.5L))).with_floor(atanh_calls),
    // log((1 + x)/(1 - x))/2.
    row("0.5<=|x|<1", either_sign(uniform(0.5L, 1))).with_floor(atanh_calls),
    row("special: +-1 |x|>1 nan", one_of({1, -1, 2, -inf, nan})).apart(),
});

}  // namespace
