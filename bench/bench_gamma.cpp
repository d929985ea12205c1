// tgamma and lgamma: ours against the platform's tgammal and lgammal (and
// lgammal_r, which stores the sign in the caller's variable instead of the
// global signgam, in the thread-scaling figure).
#include <cfenv>
#include <cstdint>
#include <cmath>
#include <limits>

#include "bench_support.hpp"
#include "math/fp_bits.hpp"
#include "math/exact_ops.hpp"
#include "orv_kestle_math_c99l.h"
#include "support/catalogue.hpp"

namespace {

using namespace kestle_bench;

const long double inf = std::numeric_limits<long double>::infinity();
const long double nan = std::numeric_limits<long double>::quiet_NaN();

// The reentrant form, with the sign in a local.
long double platform_lgammal_r(long double x) {
  int sign;
  return lgammal_r(x, &sign);
}

// The floors: the C library calls that tgamma and lgamma make, by the same
// branches and on the same arguments (zgh = (z + g) - 0.5, the reflection's
// pi d). Integer tests use the library's own exact floor, as the steps do.
// Where a call's argument is one of our inner results (the Gamma value whose
// logarithm lgamma takes on [15, 100), the scaled Lanczos sum from 100 up, the
// reflection's z sin(pi z)), the floor passes a value of the same size formed
// from the calls it made.
constexpr long double lanczos_g = 12.2252227365970611572265625L;
constexpr long double gamma_pi = 3.14159265358979323851e+0L;
constexpr long double euler_gamma = 5.77215664901532860616e-1L;
constexpr long double root_eps = orv_kestle::math::fp::root_epsilon;
constexpr long double one_div_max_value = 8.40525785778023376566e-4933L;

bool is_integer(long double z) { return orv_kestle::math::fp::floor(z) == z; }

// The reflection's distance of a > 0 to its nearest integer, and the sign.
long double distance(long double a, long double* sign) {
  const long double n = orv_kestle::math::fp::floor(a);
  const bool even = (static_cast<std::uint64_t>(n) & 1) == 0;
  long double d = even ? a - n : n + 1 - a;
  *sign = even ? 1 : -1;
  return d > 0.5L ? 1 - d : d;
}

long double tgamma_calls(long double z) {
  if (z <= 0) {
    if (is_integer(z)) return 0;
    if (z <= -20.0f) {
      const long double g = tgamma_calls(-z);
      long double s;
      const long double d = distance(-z, &s);
      return g + sinl(d * gamma_pi);
    }
    while (z < 0) z += 1;
    if (z == 0) return 0;
  }
  if (is_integer(z) && z < 170.0f) return 0;
  if (z < root_eps) return 0;
  const long double zgh = (z + lanczos_g) - 0.5L;
  if (z <= 1024.0f) return powl(zgh, z - 0.5L) + expl(zgh);
  const long double l = logl(zgh);
  if (!(z * l > 11356.0f)) return l + powl(zgh, z - 0.5L) + expl(zgh);
  if ((z * l) * 0.5L > 11356.0f) return l;
  return l + powl(zgh, (z * 0.5L) - 0.25L) + expl(zgh);
}

long double lgamma_calls(long double z) {
  if (z <= -root_eps) {
    if (is_integer(z)) return 0;
    const long double a = -z;
    long double u;
    const long double d = distance(a, &u);
    const long double t = sinl(d * gamma_pi) * (a * u);
    const long double l = lgamma_calls(a);
    return l + logl(fabsl(t));
  }
  if (z < root_eps) {
    if (z == 0) return 0;
    if (fabsl(z) <= one_div_max_value) return logl(fabsl(z));
    return logl(fabsl((1 / z) - euler_gamma));
  }
  if (z < 15.0f) {
    if (z - 1.0f == 0 || z - 2.0f == 0) return 0;
    if (z < 1) return logl(z);
    long double r = 0;
    while (z >= 3) {
      z -= 1;
      r += logl(z);
    }
    return r;
  }
  const long double zgh = (z + lanczos_g) - 0.5L;
  if (z < 100.0f) {
    if (is_integer(z)) return logl(z);
    return logl(powl(zgh, z - 0.5L) / expl(zgh));
  }
  const long double l = logl(zgh);
  return l + logl(1.22954140890943521281e-5L + 1 / z);
}

const int tgamma_cases = add(function_pair<unary>{"tgammal", orv_kestle_tgammal, tgammal, "tgammal"}, {
    // The factorial table.
    row("integers 1..169", integers(1, 169)),
    // 1/x - gamma.
    row("tiny 0<x<3.3e-10", log_uniform(1e-300L, 3.2e-10L)),
    // The Lanczos sum with powl and expl.
    row("Lanczos (0,20)", uniform(3.3e-10L, 20)).with_floor(tgamma_calls),
    row("Lanczos [20,170)", uniform(20, 170)).with_floor(tgamma_calls),
    row("Lanczos [170,1000)", uniform(170, 1000)).with_floor(tgamma_calls),
    // The power split in two.
    row("split power [1000,1755)", uniform(1000, 1755)).with_floor(tgamma_calls),
    // Up to 20 divisions, then the Lanczos step in (0, 1).
    row("shifted negatives (-20,0)", uniform(-20, 0)).with_floor(tgamma_calls),
    // sinl and a recursive call.
    row("reflection (-170,-20]", uniform(-170, -20)).with_floor(tgamma_calls),
    row("reflection (-1754.5,-170]", uniform(-1754.5L, -170)).with_floor(tgamma_calls),
    row("special: poles inf nan overflow", one_of({0.0L, -0.0L, -1, -20, inf, -inf, nan, 2000}))
        .with_floor(tgamma_calls)
        .apart(),
    // The flag guard with other caller flags than inexact: none at all (the
    // x87 flags are cleared on the way out), or invalid only (the inexact the
    // computation raises must be taken out of the x87 environment again).
    row("Lanczos (0,20), caller flags clear", uniform(3.3e-10L, 20)).with_caller_flags(0),
    row("Lanczos (0,20), caller flag invalid only", uniform(3.3e-10L, 20)).with_caller_flags(FE_INVALID),
});

// Near the negative roots of lgamma, the catalogue's (the reflection's
// logarithm is of a value near 1 there).
sampler near_negative_roots() {
  std::vector<long double> roots;
  for (const kestle_catalogue::regime& r : kestle_catalogue::regimes::lgamma) {
    if (r.x == kestle_catalogue::formed::root_plus_t && r.root < 0) roots.push_back(r.root);
  }
  const sampler offset = either_sign(log_uniform(1e-19L, 1e-3L));
  return [roots, offset](rng& g) { return roots[g() % roots.size()] + offset(g); };
}

const int lgamma_cases = add(function_pair<unary>{"lgammal", orv_kestle_lgammal, lgammal, "lgammal"}, {
    row("tiny |x|<3.3e-10", either_sign(log_uniform(1e-300L, 3.2e-10L))).with_floor(lgamma_calls),
    // The rational approximations near 1 and 2, and in [2, 3).
    row("(0,3)", uniform(3.3e-10L, 3)).with_floor(lgamma_calls),
    row("near 1 and 2", mixed(0.5, uniform(1 - 0x1p-4L, 1 + 0x1p-4L), uniform(2 - 0x1p-4L, 2 + 0x1p-4L)))
        .with_floor(lgamma_calls),
    // Reductions into [2, 3), one logl each.
    row("[3,15)", uniform(3, 15)).with_floor(lgamma_calls),
    // logl of tgamma.
    row("[15,100)", uniform(15, 100)).with_floor(lgamma_calls),
    // The scaled Lanczos sum and two logl.
    row("[100,1e6)", log_uniform(100, 1e6L)).with_floor(lgamma_calls),
    row("[1e6,1e4000)", log_uniform(1e6L, 1e4000L)).with_floor(lgamma_calls),
    // sinl, logl and a recursive call.
    row("negative (-100,0)", uniform(-100, -3.3e-10L)).with_floor(lgamma_calls),
    row("negative (-1e18,-100]", negated(log_uniform(100, 1e18L))).with_floor(lgamma_calls),
    row("near the negative roots", near_negative_roots()).with_floor(lgamma_calls),
    row("special: poles inf nan", one_of({0.0L, -0.0L, -1, -2, inf, -inf, nan})).with_floor(lgamma_calls).apart(),
    row("(0,3), caller flags clear", uniform(3.3e-10L, 3)).with_caller_flags(0),
    row("(0,3), caller flag invalid only", uniform(3.3e-10L, 3)).with_caller_flags(FE_INVALID),
});

const int scaling = add(std::vector<scaling_case>{
    {"lgammal", "(0,3)", uniform(3.3e-10L, 3),
     {{"ours", orv_kestle_lgammal}, {"libm:lgammal", lgammal}, {"libm:lgammal_r", platform_lgammal_r}}},
    {"tgammal", "Lanczos (0,20)", uniform(3.3e-10L, 20), {{"ours", orv_kestle_tgammal}, {"libm:tgammal", tgammal}}},
});

}  // namespace
