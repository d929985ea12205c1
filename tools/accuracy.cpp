// accuracy: every function of the library measured against MPFR, side by side
// with the platform's libm on the very same arguments.
//
//   accuracy [--samples N] [--seed S] [--threads T] [--functions f,g,...]
//            [--doc FILE] [--csv FILE] [--plot-points K] [--plot-dir DIR]
//            [--regression-dir DIR] [--command TEXT]
//
// For each function and each regime (a branch range of its algorithm, a tail,
// the neighbourhood of a root, ...) it draws N arguments from a seeded
// generator, evaluates ours and the platform's function on each, and measures
// both against the exact value (MPFR at 256 bits) in units of the last place
// of the correctly rounded result (the ulp of a denormal result is 2^-16445).
//
// The arguments of a regime depend only on the seed, the function's name, the
// regime's name and the sample size, never on the number of threads: every
// chunk of samples has its own generator, seeded from those, and the chunks'
// statistics are merged in chunk order (the first of equal maxima wins).
//
// Standard output receives the tables (Markdown); progress and time estimates
// go to standard error. --doc writes the whole report, --csv a subsample of
// the errors for the plot script, --regression-dir appends the worst arguments
// found to DIR/<function>.txt (only those not already listed).
#include <gnu/libc-version.h>
#include <mpfr.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "orv_kestle_math_c99l.h"
#include "support/mpfr_oracle.hpp"

namespace {

using unary = long double (*)(long double);
using binary = long double (*)(long double, long double);
using kestle_test::exact;

// ---------------------------------------------------------------------------
// The platform's functions that need a wrapper.

// lgammal writes the global signgam; the reentrant form keeps the threads apart.
long double platform_lgamma(long double x) {
  int sign = 0;
  return ::lgammal_r(x, &sign);
}

// ln |Γ(x)|: mpfr_lngamma is NaN where Γ is negative, mpfr_lgamma is not.
int mpfr_lgamma_abs(mpfr_ptr r, mpfr_srcptr x, mpfr_rnd_t rnd) {
  int sign = 0;
  return mpfr_lgamma(r, &sign, x, rnd);
}

// ---------------------------------------------------------------------------
// Reproducible sampling.

// splitmix64: small, fast and good enough to draw arguments; one per chunk.
struct generator {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  // [0, 1) with 64 random bits, exact in long double.
  long double unit() { return std::ldexp(static_cast<long double>(next()), -64); }
  bool coin() { return (next() >> 63) != 0; }
};

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  generator g{h};
  return g.next();
}

std::uint64_t hash_name(const std::string& s) {
  std::uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
  for (unsigned char c : s) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

enum class distribution {
  uniform,      // t uniform on [lo, hi)
  log_uniform,  // log t uniform on [lo, hi), 0 < lo < hi
  signed_log,   // |t| log-uniform on [lo, hi), random sign
};

// Clamped into [lo, hi): the rounding of lo + (hi - lo)·u or of exp(...) may
// land on hi, which belongs to the next regime.
long double draw(generator& g, distribution d, long double lo, long double hi) {
  long double t = 0;
  if (d == distribution::uniform) {
    t = lo + (hi - lo) * g.unit();
  } else {
    t = std::exp(std::log(lo) + (std::log(hi) - std::log(lo)) * g.unit());
  }
  if (t < lo) t = lo;
  if (t >= hi) t = std::nextafter(hi, lo);
  if (d == distribution::signed_log && g.coin()) t = -t;
  return t;
}

// ---------------------------------------------------------------------------
// The table: functions and their regimes.

struct regime {
  std::string name;  // shown in the tables, e.g. "[0.5, 1.5)"
  distribution how;
  long double lo, hi;  // range of the drawn variable t
  std::string axis;    // what t is, for the plot's x axis ("x", "-x", "x - 1", ...)
  std::function<long double(long double)> argument;  // x from t
  // Binary functions (hypot): t is the ratio s/L of the smaller magnitude to
  // the larger, L is drawn log-uniform on [large_lo, large_hi).
  long double large_lo = 0, large_hi = 0;
  bool absolute = false;  // also report the absolute error (near roots)
  bool (*excluded)(long double x) = nullptr;  // arguments drawn again (the poles of a gamma function)
  bool regression = true;  // whether its worst arguments are hard cases for the tests
  bool headline = true;    // whether its maximum counts in the summary table
};

struct function {
  const char* name;
  const char* platform_name;
  unary ours = nullptr, platform = nullptr;
  binary ours2 = nullptr, platform2 = nullptr;
  kestle_test::mpfr_unary oracle = nullptr;
  kestle_test::mpfr_binary oracle2 = nullptr;
  std::vector<regime> regimes;
  std::string note;  // printed under the function's table
};

long double identity(long double t) { return t; }
long double negate(long double t) { return -t; }
long double one_plus(long double t) { return 1 + t; }
long double one_minus(long double t) { return 1 - t; }
bool integer(long double x) { return std::floor(x) == x; }

// A regime whose errors mirror those of another bit for bit: its worst
// arguments are no new hard cases for the tests.
regime without_regression_inputs(regime r) {
  r.regression = false;
  return r;
}

// A regime whose errors are those of a documented limit (results flushed to
// zero), not of an approximation: neither hard cases for the tests nor part of
// the summary.
regime flushed_to_zero(regime r) {
  r.regression = false;
  r.headline = false;
  return r;
}

// Poles left out: a regime of negative gamma arguments measures the values.
regime without_poles(regime r) {
  r.excluded = integer;
  return r;
}

regime range(std::string name, distribution how, long double lo, long double hi,
             std::function<long double(long double)> argument = identity, std::string axis = "x") {
  regime r;
  r.name = std::move(name);
  r.how = how;
  r.lo = lo;
  r.hi = hi;
  r.axis = std::move(axis);
  r.argument = std::move(argument);
  return r;
}
regime uni(std::string name, long double lo, long double hi) {
  return range(std::move(name), distribution::uniform, lo, hi);
}
regime logu(std::string name, long double lo, long double hi) {
  return range(std::move(name), distribution::log_uniform, lo, hi);
}
// x = -t with t log-uniform on [lo, hi).
regime neg_logu(std::string name, long double lo, long double hi) {
  return range(std::move(name), distribution::log_uniform, lo, hi, negate, "-x");
}
regime ratio(std::string name, distribution how, long double lo, long double hi, long double large_lo,
             long double large_hi) {
  regime r = range(std::move(name), how, lo, hi, identity, "s/L");
  r.large_lo = large_lo;
  r.large_hi = large_hi;
  return r;
}
// Also measured in absolute error: the result passes through 0.
regime absolute(regime r) {
  r.absolute = true;
  return r;
}

// x = root + t, |t| log-uniform on [lo, hi), either sign.
regime near(std::string name, long double root, long double lo, long double hi) {
  return absolute(range(std::move(name), distribution::signed_log, lo, hi,
                        [root](long double t) { return root + t; }, "x - root"));
}

function unary_function(const char* name, const char* platform_name, unary ours, unary platform,
                        kestle_test::mpfr_unary oracle, std::vector<regime> regimes, std::string note = "") {
  function f;
  f.name = name;
  f.platform_name = platform_name;
  f.ours = ours;
  f.platform = platform;
  f.oracle = oracle;
  f.regimes = std::move(regimes);
  f.note = std::move(note);
  return f;
}

const long double root_eps = 3.29272253991359623327e-10L;  // 2^-31.5, the branch limit of several cores
const long double forth_root_eps = 1.81458605194506998701e-5L;
const long double one_div_root_eps = 3.03700049997604969260e+9L;
const long double max_value = 1.18973149535723176502e+4932L;
const long double min_normal = 0x1p-16382L;
const long double min_denormal = 0x1p-16445L;

std::string short_text(long double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6Lg", x);
  return buf;
}

// The sign of f at x, f exact (MPFR).
int sign_at(kestle_test::mpfr_unary f, long double x) { return mpfr_sgn(kestle_test::exact_of(f, x).get()); }

// Bisection over long doubles between a and b, where f has opposite signs:
// one of the two neighbouring values that bracket the zero.
long double bisect(kestle_test::mpfr_unary f, long double a, long double b) {
  const int sign_a = sign_at(f, a);
  for (;;) {
    const long double m = a + (b - a) / 2;
    if (m == a || m == b) return a;
    (sign_at(f, m) == sign_a ? a : b) = m;
  }
}

// The two zeros of ln |Γ| in (-n-1, -n), n >= 2. ln |Γ| is convex there (its
// second derivative is the trigamma function, positive), infinite at both
// ends, and its minimum, where the digamma function vanishes, lies below 0.
std::vector<long double> lgamma_negative_roots(int n) {
  const long double lo = std::nextafter(static_cast<long double>(-n - 1), 0.0L);
  const long double hi = std::nextafter(static_cast<long double>(-n), -1e9L);
  const long double bottom = bisect(mpfr_digamma, lo, hi);
  return {bisect(mpfr_lgamma_abs, lo, bottom), bisect(mpfr_lgamma_abs, bottom, hi)};
}

std::vector<function> table() {
  using d = distribution;
  std::vector<function> t;

  t.push_back(unary_function("expm1", "expm1l", orv_kestle_expm1l, ::expm1l, mpfr_expm1, {
      range("|x| < 2^-63, x itself", d::signed_log, 0x1p-80L, 0x1p-63L, identity, "x"),
      logu("rational, [2^-63, 0.5]", 0x1p-63L, std::nextafter(0.5L, 1.0L)),
      neg_logu("rational, [-0.5, -2^-63]", 0x1p-63L, std::nextafter(0.5L, 1.0L)),
      logu("expl, (0.5, 11356)", std::nextafter(0.5L, 1.0L), 11356.0L),
      neg_logu("expl, (-45, -0.5)", std::nextafter(0.5L, 1.0L), 45.0L),
      neg_logu("expl, (-11356, -45], result -1 to the precision", 45.0L, 11356.0L),
  }, "Above 11356 the result stays finite as long as expl(x) is (up to about ln(largest value) = "
     "11356.52); only an infinite expl(x) is reported as an overflow (+inf, ERANGE). That last stretch "
     "is checked by the tests, not sampled here."));

  t.push_back(unary_function("log1p", "log1pl", orv_kestle_log1pl, ::log1pl, mpfr_log1p, {
      range("(-1, -0.5]", d::log_uniform, 0x1p-64L, 0.5L, [](long double s) { return s - 1; }, "x + 1"),
      neg_logu("(-0.5, 0)", 0x1p-80L, 0.5L),
      logu("(0, 1)", 0x1p-80L, 1.0L),
      logu("[1, 1e4000)", 1.0L, 1e4000L),
  }));


  const long double tenth_nano = static_cast<long double>(1e-10);  // erf's tiny-argument limit, a double

  t.push_back(unary_function("erf", "erfl", orv_kestle_erfl, ::erfl, mpfr_erf, {
      logu("(0, 1e-10), 1.125x + cx", min_denormal, tenth_nano),
      logu("[1e-10, 0.5), rational in x^2", tenth_nano, 0.5L),
      uni("[0.5, 1.5), 1 - erfc", 0.5L, 1.5L),
      uni("[1.5, 2.5), 1 - erfc", 1.5L, 2.5L),
      uni("[2.5, 4.5), 1 - erfc", 2.5L, 4.5L),
      uni("[4.5, 6.4), 1 - erfc", 4.5L, 6.400000095367431640625L),
      uni("[6.4, 7), exactly 1", 6.400000095367431640625L, 7.0L),
      // erf is odd bit for bit: the hard cases are those of the positive regimes.
      without_regression_inputs(neg_logu("(-6.4, -1e-10], -erf(-x)", tenth_nano, 6.400000095367431640625L)),
  }));

  t.push_back(unary_function("erfc", "erfcl", orv_kestle_erfcl, ::erfcl, mpfr_erfc, {
      logu("(0, 1e-10), 1 - erf", min_denormal, tenth_nano),
      logu("[1e-10, 0.5), 1 - erf", tenth_nano, 0.5L),
      uni("[0.5, 1.5)", 0.5L, 1.5L),
      uni("[1.5, 2.5)", 1.5L, 2.5L),
      uni("[2.5, 4.5)", 2.5L, 4.5L),
      uni("[4.5, 10), rational in 1/x", 4.5L, 10.0L),
      uni("[10, 30), rational in 1/x", 10.0L, 30.0L),
      uni("[30, 106.5), rational in 1/x", 30.0L, 106.5L),
      uni("[106.5, 106.75), smallest normal and denormal results", 106.5L, 106.75L),
      neg_logu("[-0.5, 0), 1 + erf(-x)", 0x1p-70L, std::nextafter(0.5L, 1.0L)),
      range("(-6.4, -0.5), 2 - erfc(-x)", d::uniform, std::nextafter(0.5L, 1.0L), 6.4L, negate, "-x"),
  }));


  t.push_back(unary_function("tgamma", "tgammal", orv_kestle_tgammal, ::tgammal, mpfr_gamma, {
      logu("[2^-16384, sqrt(eps)), 1/x - euler", 0x1p-16384L, root_eps),
      logu("[sqrt(eps), 1), Lanczos", root_eps, 1.0L),
      uni("(1, 10), Lanczos", 1.0L, 10.0L),
      uni("[10, 170), Lanczos", 10.0L, 170.0L),
      uni("[170, 1545), Lanczos", 170.0L, 1545.0L),
      uni("[1545, 1755.5), Lanczos, power split in two", 1545.0L, 1755.5L),
      without_poles(range("(-20, 0), shifted up", d::uniform, 0x1p-60L, 20.0L, negate, "-x")),
      without_poles(range("(-170, -20], reflection", d::uniform, 20.0L, 170.0L, negate, "-x")),
      without_poles(range("(-1754.5, -170], reflection", d::uniform, 170.0L, 1754.5L, negate, "-x")),
      flushed_to_zero(without_poles(range("(-1760, -1754.5], reflection, denormal results", d::uniform, 1754.5L,
                                    1760.0L, negate, "-x"))),
  }, "From about -1754.5 down, the product x·sin(πx)·Γ(-x) of the reflection overflows and the result "
     "is +0 with ERANGE (an underflow) where the true value is a denormal, down to about -1760: the "
     "errors of the last regime are those zeros, in units of 2^-16445."));

  {
    std::vector<regime> g = {
        logu("(0, sqrt(eps)), -log x or log(1/x - euler)", min_denormal, root_eps),
        neg_logu("(-sqrt(eps), 0), log(1/x - euler)", min_denormal, root_eps),
        logu("[sqrt(eps), 0.5], shifted into B", root_eps, std::nextafter(0.5L, 1.0L)),
        uni("(0.5, 1), shifted into C", std::nextafter(0.5L, 1.0L), 1.0L),
        uni("(1, 1.5], B", std::nextafter(1.0L, 2.0L), std::nextafter(1.5L, 2.0L)),
        uni("(1.5, 2), C", std::nextafter(1.5L, 2.0L), 2.0L),
        uni("(2, 3), A", std::nextafter(2.0L, 3.0L), 3.0L),
        uni("[3, 15), A after reduction", 3.0L, 15.0L),
        uni("[15, 100), log of tgamma", 15.0L, 100.0L),
        logu("[100, 1e4928), scaled Lanczos", 100.0L, 1e4928L),
        neg_logu("(-1, -sqrt(eps)], reflection", root_eps, 1.0L),
        without_poles(range("(-2, -1), reflection", d::uniform, 1.0L, 2.0L, negate, "-x")),
        // Two roots in every unit interval below -2 (those of the first three
        // also have regimes of their own below).
        absolute(without_poles(range("(-20, -2), reflection, through 0 twice per unit", d::uniform, 2.0L,
                                     20.0L, negate, "-x"))),
        without_poles(neg_logu("(-2^63, -20], reflection", 20.0L, 0x1p63L)),
        near("near the root 1", 1.0L, 0x1p-64L, 0x1p-4L),
        near("near the root 2", 2.0L, 0x1p-63L, 0x1p-4L),
    };
    for (int n = 2; n <= 4; ++n) {
      for (long double root : lgamma_negative_roots(n)) {
        // Stay clear of the poles on either side.
        const long double gap = std::min(root - std::floor(root), std::ceil(root) - root);
        g.push_back(near("near the root " + short_text(root), root, std::fabs(root) * 0x1p-63L,
                         std::min(0x1p-6L, gap / 2)));
      }
    }
    t.push_back(unary_function("lgamma", "lgammal_r", orv_kestle_lgammal, platform_lgamma, mpfr_lgamma_abs,
                               std::move(g)));
  }

  t.push_back(unary_function("asinh", "asinhl", orv_kestle_asinhl, ::asinhl, mpfr_asinh, {
      range("|x| < sqrt(eps), x itself", d::signed_log, min_denormal, root_eps, identity, "x"),
      logu("[sqrt(eps), eps^(1/4)), x - x^3/6", root_eps, forth_root_eps),
      logu("[eps^(1/4), 0.5), log1p form", forth_root_eps, 0.5L),
      logu("[0.5, 1/sqrt(eps)], log form", 0.5L, std::nextafter(one_div_root_eps, max_value)),
      logu("(1/sqrt(eps), max], log x + ln 2", std::nextafter(one_div_root_eps, max_value), max_value),
      neg_logu("(-max, -eps^(1/4)], -asinh(-x)", forth_root_eps, max_value),
  }));

  t.push_back(unary_function("acosh", "acoshl", orv_kestle_acoshl, ::acoshl, mpfr_acosh, {
      range("[1, 1 + sqrt(eps)), series", d::log_uniform, 0x1p-63L, root_eps, one_plus, "x - 1"),
      range("[1 + sqrt(eps), 1.5), log1p form", d::log_uniform, root_eps, 0.5L, one_plus, "x - 1"),
      logu("[1.5, 1/sqrt(eps)], log form", 1.5L, std::nextafter(one_div_root_eps, max_value)),
      logu("(1/sqrt(eps), max], log x + ln 2", std::nextafter(one_div_root_eps, max_value), max_value),
  }));

  t.push_back(unary_function("atanh", "atanhl", orv_kestle_atanhl, ::atanhl, mpfr_atanh, {
      range("|x| < sqrt(eps), x itself", d::signed_log, min_denormal, root_eps, identity, "x"),
      logu("[sqrt(eps), eps^(1/4)), x + x^3/3", root_eps, forth_root_eps),
      logu("[eps^(1/4), 0.5), log1p difference", forth_root_eps, 0.5L),
      range("[0.5, 1 - 2^-63], quotient form", d::log_uniform, 0x1p-63L, std::nextafter(0.5L, 1.0L), one_minus,
            "1 - x"),
      neg_logu("(-0.5, -sqrt(eps)], log1p difference", root_eps, 0.5L),
      range("[-1 + 2^-63, -0.5], quotient form", d::log_uniform, 0x1p-63L, std::nextafter(0.5L, 1.0L),
            [](long double t) { return t - 1; }, "x + 1"),
  }));

  t.push_back(unary_function("cbrt", "cbrtl", orv_kestle_cbrtl, ::cbrtl, mpfr_cbrt, {
      logu("normal, exponent up to 16380", min_normal, 0x1p16380L),
      uni("[1, 8)", 1.0L, 8.0L),
      logu("denormal arguments", min_denormal, min_normal),
      logu("exponent above 16380, cube-free iteration", 0x1p16380L, max_value),
      neg_logu("negative, normal", min_normal, 0x1p16380L),
  }));

  {
    function f;
    f.name = "hypot";
    f.platform_name = "hypotl";
    f.ours2 = orv_kestle_hypotl;
    f.platform2 = ::hypotl;
    f.oracle2 = mpfr_hypot;
    // t = s/L, the smaller magnitude over the larger; L log-uniform.
    f.regimes = {
        ratio("s/L < 2^-63, L itself", d::log_uniform, 0x1p-100L, 0x1p-63L, 0x1p-8000L, 0x1p8000L),
        ratio("s/L in [2^-63, 2^-32)", d::log_uniform, 0x1p-63L, 0x1p-32L, 0x1p-8000L, 0x1p8000L),
        ratio("s/L in [2^-32, 2^-8)", d::log_uniform, 0x1p-32L, 0x1p-8L, 0x1p-8000L, 0x1p8000L),
        ratio("s/L in [2^-8, 0.5)", d::log_uniform, 0x1p-8L, 0.5L, 0x1p-8000L, 0x1p8000L),
        ratio("s/L in [0.5, 1)", d::uniform, 0.5L, 1.0L, 0x1p-8000L, 0x1p8000L),
        ratio("s/L in [2^-8, 1), denormal L", d::log_uniform, 0x1p-8L, 1.0L, min_denormal, min_normal),
        ratio("s/L in [2^-8, 1), L near the largest value", d::log_uniform, 0x1p-8L, 1.0L, 0x1p16382L, max_value),
    };
    t.push_back(std::move(f));
  }
  return t;
}

// ---------------------------------------------------------------------------
// Measurement.

struct sample {
  long double x, y;  // y only for binary functions
  long double t;     // the drawn variable, for the plots
};

struct side_stats {
  double max = -1;  // largest |error| in ulps (inf counts)
  sample worst{};
  double sum = 0;  // of the finite |errors|
  std::uint64_t finite = 0, correct = 0, nonfinite = 0;
  double max_abs = -1;  // largest absolute error (regimes near roots)
  sample worst_abs{};
  void add(double err, bool is_correct, const sample& s, double abs_err) {
    const double a = std::isnan(err) ? INFINITY : std::fabs(err);
    if (a > max) {
      max = a;
      worst = s;
    }
    if (std::isfinite(a)) {
      sum += a;
      ++finite;
    } else {
      ++nonfinite;
    }
    if (is_correct) ++correct;
    if (abs_err > max_abs) {
      max_abs = abs_err;
      worst_abs = s;
    }
  }
  void merge(const side_stats& o) {
    if (o.max > max) {
      max = o.max;
      worst = o.worst;
    }
    if (o.max_abs > max_abs) {
      max_abs = o.max_abs;
      worst_abs = o.worst_abs;
    }
    sum += o.sum;
    finite += o.finite;
    correct += o.correct;
    nonfinite += o.nonfinite;
  }
};

struct plot_point {
  long double t;
  double ours, platform;
};

struct chunk_result {
  side_stats ours, platform;
  std::vector<plot_point> points;
};

struct job {
  std::size_t function, regime;
  std::uint64_t first, count;  // sample indices [first, first + count)
};

bool same_value(long double a, long double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

sample draw_sample(generator& g, const function& f, const regime& r) {
  sample s{};
  s.t = draw(g, r.how, r.lo, r.hi);
  if (f.ours2) {
    const long double large = draw(g, distribution::log_uniform, r.large_lo, r.large_hi);
    long double small = large * s.t;
    long double a = g.coin() ? -large : large;
    long double b = g.coin() ? -small : small;
    if (g.coin()) std::swap(a, b);
    s.x = a;
    s.y = b;
  } else {
    for (;;) {
      s.x = r.argument(s.t);
      if (!r.excluded || !r.excluded(s.x)) break;
      s.t = draw(g, r.how, r.lo, r.hi);
    }
  }
  return s;
}

chunk_result run_job(const function& f, const regime& r, std::uint64_t seed, std::uint64_t first,
                     std::uint64_t count, std::uint64_t plot_points) {
  chunk_result out;
  generator g{mix(mix(mix(seed, hash_name(f.name)), hash_name(r.name)), first)};
  for (std::uint64_t i = 0; i < count; ++i) {
    const sample s = draw_sample(g, f, r);
    const exact v = f.ours2 ? kestle_test::exact_of(f.oracle2, s.x, s.y) : kestle_test::exact_of(f.oracle, s.x);
    const long double rounded = kestle_test::correctly_rounded(v);
    const long double ours = f.ours2 ? f.ours2(s.x, s.y) : f.ours(s.x);
    const long double platform = f.platform2 ? f.platform2(s.x, s.y) : f.platform(s.x);
    const double e_ours = kestle_test::ulp_error(ours, v);
    const double e_platform = kestle_test::ulp_error(platform, v);
    const double a_ours = r.absolute ? kestle_test::abs_error(ours, v) : -1;
    const double a_platform = r.absolute ? kestle_test::abs_error(platform, v) : -1;
    out.ours.add(e_ours, same_value(ours, rounded), s, a_ours);
    out.platform.add(e_platform, same_value(platform, rounded), s, a_platform);
    if (first + i < plot_points) out.points.push_back({s.t, e_ours, e_platform});
  }
  return out;
}

// ---------------------------------------------------------------------------
// Formatting.

std::string hex(long double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%La", x);
  return buf;
}

// A table cell: '|' would end it.
std::string cell(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '|') out += '\\';
    out += c;
  }
  return out;
}

std::string argument_text(const function& f, const sample& s) {
  if (f.ours2) return "(" + hex(s.x) + ", " + hex(s.y) + ")";
  return hex(s.x);
}

std::string ulps(double v) {
  char buf[32];
  if (std::isinf(v)) return "inf";
  if (v < 0) return "-";
  std::snprintf(buf, sizeof buf, v < 1e6 ? "%.3f" : "%.3g", v);
  return buf;
}

std::string share(std::uint64_t part, std::uint64_t whole) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f%%", whole ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0);
  return buf;
}

std::string mean(const side_stats& s) {
  if (s.finite == 0) return "-";
  std::string m = ulps(s.sum / static_cast<double>(s.finite));
  if (s.nonfinite) m += " (" + std::to_string(s.nonfinite) + " non-finite)";
  return m;
}

std::string sci(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3g", v);
  return buf;
}

std::string duration(double seconds) {
  char buf[32];
  const long s = std::lround(seconds);
  if (s >= 3600) std::snprintf(buf, sizeof buf, "%ldh%02ldm", s / 3600, s / 60 % 60);
  else std::snprintf(buf, sizeof buf, "%ldm%02lds", s / 60, s % 60);
  return buf;
}

struct regime_result {
  side_stats ours, platform;
  std::vector<plot_point> points;
};

// ---------------------------------------------------------------------------
// Options.

struct options {
  std::uint64_t samples = 1000000;
  std::uint64_t seed = 20261220;
  unsigned threads = 0;
  std::set<std::string> only;
  std::string doc, csv, regression_dir, command, plot_dir = "accuracy";
  std::uint64_t plot_points = 1500;
};

[[noreturn]] void usage(const char* message) {
  if (message) std::fprintf(stderr, "accuracy: %s\n", message);
  std::fprintf(stderr,
               "usage: accuracy [--samples N] [--seed S] [--threads T] [--functions f,g,...]\n"
               "                [--doc FILE] [--csv FILE] [--plot-points K] [--plot-dir DIR]\n"
               "                [--regression-dir DIR] [--command TEXT]\n"
               "  --samples N         arguments per regime (default 1000000)\n"
               "  --seed S            seed of the argument generators (default 20261220)\n"
               "  --threads T         worker threads (default: all processors)\n"
               "  --functions LIST    measure only these functions\n"
               "  --doc FILE          write the report (Markdown) to FILE\n"
               "  --csv FILE          write the errors of the first K arguments of each regime\n"
               "  --plot-points K     arguments per regime in the CSV (default 1500)\n"
               "  --plot-dir DIR      where the report links the plots, relative to it (default accuracy)\n"
               "  --regression-dir D  append the worst arguments to D/<function>.txt\n"
               "  --command TEXT      the command to quote in the report as reproducing it\n");
  std::exit(2);
}

std::uint64_t number(const char* text, const char* what) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(text, &end, 0);
  if (end == text || *end != '\0' || errno) {
    std::fprintf(stderr, "accuracy: bad %s '%s'\n", what, text);
    std::exit(2);
  }
  return v;
}

options parse(int argc, char** argv) {
  options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) usage(("missing value after " + a).c_str());
      return argv[++i];
    };
    if (a == "--samples") o.samples = number(value(), "sample size");
    else if (a == "--seed") o.seed = number(value(), "seed");
    else if (a == "--threads") o.threads = static_cast<unsigned>(number(value(), "thread count"));
    else if (a == "--plot-points") o.plot_points = number(value(), "plot point count");
    else if (a == "--doc") o.doc = value();
    else if (a == "--csv") o.csv = value();
    else if (a == "--plot-dir") o.plot_dir = value();
    else if (a == "--regression-dir") o.regression_dir = value();
    else if (a == "--command") o.command = value();
    else if (a == "--functions") {
      std::stringstream list(value());
      std::string name;
      while (std::getline(list, name, ',')) o.only.insert(name);
    } else if (a == "--help" || a == "-h") usage(nullptr);
    else usage(("unknown option " + a).c_str());
  }
  if (o.samples == 0) usage("--samples must be positive");
  return o;
}

// ---------------------------------------------------------------------------
// Regression inputs: append the worst arguments not listed yet.

// The cases a regression file lists, as "%La" text: one value per line, or
// for two-argument functions pairs of lines, x then y.
std::set<std::string> listed_values(const std::string& path, bool pairs) {
  std::vector<std::string> values;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const auto hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) continue;
    values.push_back(hex(std::strtold(line.c_str() + first, nullptr)));
  }
  std::set<std::string> out;
  if (!pairs) return {values.begin(), values.end()};
  for (std::size_t i = 0; i + 1 < values.size(); i += 2) out.insert(values[i] + "\n" + values[i + 1]);
  return out;
}

void append_regression_inputs(const options& o, const function& f, const std::vector<regime_result>& results,
                              const std::string& date) {
  const std::string path = o.regression_dir + "/" + f.name + ".txt";
  const std::set<std::string> listed = listed_values(path, f.ours2 != nullptr);
  std::vector<std::string> lines;
  std::set<std::string> added;
  auto consider = [&](const sample& s, const std::string& why) {
    const std::string key = f.ours2 ? hex(s.x) + "\n" + hex(s.y) : hex(s.x);
    if (listed.count(key) || added.count(key)) return;
    added.insert(key);
    lines.push_back(f.ours2 ? hex(s.x) + "  # " + why + "\n" + hex(s.y) : key + "  # " + why);
  };
  for (std::size_t i = 0; i < f.regimes.size(); ++i) {
    const side_stats& s = results[i].ours;
    if (!f.regimes[i].regression) continue;
    // A correctly rounded worst case (error at most half an ulp) is no hard
    // case; near a root the largest error in ulps is merely the closest
    // argument, and the absolute error is the measure.
    if (s.max > 0.5 && !f.regimes[i].absolute) consider(s.worst, f.regimes[i].name + ": " + ulps(s.max) + " ulp");
    if (f.regimes[i].absolute && s.max_abs > 0) {
      consider(s.worst_abs, f.regimes[i].name + ": absolute error " + sci(s.max_abs));
    }
  }
  if (lines.empty()) return;
  std::ifstream probe(path);
  const bool exists = probe.good();
  probe.close();
  std::ofstream out(path, std::ios::app);
  if (!exists) {
    out << "# " << f.name << ": regression inputs, one hex float per line"
        << (f.ours2 ? " (pairs: x on one line, y on the next)" : "") << "\n";
  }
  out << "\n# Worst arguments of tools/accuracy (" << date << ", seed " << o.seed << ", " << o.samples
      << " arguments per regime), with our error\n";
  for (const std::string& l : lines) out << l << "\n";
  std::fprintf(stderr, "accuracy: %zu new regression input%s in %s\n", lines.size(), lines.size() == 1 ? "" : "s",
               path.c_str());
}

// ---------------------------------------------------------------------------

std::string utc_date() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

void write_function_table(std::ostream& out, const function& f, const std::vector<regime_result>& results,
                          const options& o) {
  out << "## " << f.name << "\n\n";
  out << "Ours: `orv_kestle_" << f.name << "l`; platform: `" << f.platform_name << "`.\n\n";
  if (!o.csv.empty()) out << "![" << f.name << ": error in ulps](" << o.plot_dir << "/" << f.name << ".png)\n\n";
  out << "| regime | max ulp ours | max ulp platform | mean ulp ours | mean ulp platform "
         "| correctly rounded ours | correctly rounded platform | worst argument ours | worst argument platform |\n";
  out << "|---|---:|---:|---:|---:|---:|---:|---|---|\n";
  for (std::size_t i = 0; i < f.regimes.size(); ++i) {
    const regime_result& r = results[i];
    const std::uint64_t n = r.ours.finite + r.ours.nonfinite;
    out << "| " << cell(f.regimes[i].name) << " | " << ulps(r.ours.max) << " | " << ulps(r.platform.max) << " | "
        << mean(r.ours) << " | " << mean(r.platform) << " | " << share(r.ours.correct, n) << " | "
        << share(r.platform.correct, n) << " | `" << argument_text(f, r.ours.worst) << "` | `"
        << argument_text(f, r.platform.worst) << "` |\n";
  }
  bool any_absolute = false;
  for (const regime& g : f.regimes) any_absolute = any_absolute || g.absolute;
  if (any_absolute) {
    out << "\nNear the roots the result is close to 0 and its ulp shrinks with it, so the error is also given "
           "in absolute terms:\n\n";
    out << "| regime | max absolute error ours | max absolute error platform | worst argument ours "
           "| worst argument platform |\n";
    out << "|---|---:|---:|---|---|\n";
    for (std::size_t i = 0; i < f.regimes.size(); ++i) {
      if (!f.regimes[i].absolute) continue;
      const regime_result& r = results[i];
      out << "| " << cell(f.regimes[i].name) << " | " << sci(r.ours.max_abs) << " | " << sci(r.platform.max_abs)
          << " | `" << argument_text(f, r.ours.worst_abs) << "` | `" << argument_text(f, r.platform.worst_abs)
          << "` |\n";
    }
  }
  if (!f.note.empty()) out << "\n" << f.note << "\n";
  out << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  const options o = parse(argc, argv);

  std::vector<function> functions;
  for (function& f : table()) {
    if (o.only.empty() || o.only.count(f.name)) functions.push_back(std::move(f));
  }
  for (const std::string& name : o.only) {
    bool found = false;
    for (const function& f : functions) found = found || name == f.name;
    if (!found) usage(("unknown function " + name).c_str());
  }

  unsigned threads = o.threads ? o.threads : std::max(1u, std::thread::hardware_concurrency());
  if (threads > 1 && !mpfr_buildopt_tls_p()) {
    std::fprintf(stderr, "accuracy: this MPFR keeps its state in globals; running on one thread\n");
    threads = 1;
  }

  // Chunks of samples; each has its own generator, so the thread count does
  // not change which arguments are drawn.
  const std::uint64_t chunk = 2000;
  std::vector<job> jobs;
  std::vector<std::vector<std::size_t>> jobs_of;  // per (function, regime), flattened below
  std::vector<std::size_t> regime_base;           // index of (f, 0) in the flattened regimes
  std::size_t regime_count = 0;
  for (std::size_t fi = 0; fi < functions.size(); ++fi) {
    regime_base.push_back(regime_count);
    for (std::size_t ri = 0; ri < functions[fi].regimes.size(); ++ri) {
      jobs_of.emplace_back();
      for (std::uint64_t first = 0; first < o.samples; first += chunk) {
        jobs_of.back().push_back(jobs.size());
        jobs.push_back({fi, ri, first, std::min(chunk, o.samples - first)});
      }
      ++regime_count;
    }
  }

  // A short calibration run gives each regime a cost per argument, so that the
  // estimate of the time left weighs a gamma sample above a cube root.
  std::vector<double> cost(regime_count, 1.0);
  {
    std::atomic<std::size_t> next{0};
    auto calibrate = [&] {
      for (std::size_t k; (k = next++) < regime_count;) {
        std::size_t fi = 0;
        while (fi + 1 < functions.size() && regime_base[fi + 1] <= k) ++fi;
        const auto start = std::chrono::steady_clock::now();
        run_job(functions[fi], functions[fi].regimes[k - regime_base[fi]], o.seed ^ 0xca11b4a7e, 0, 64, 0);
        cost[k] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 64 + 1e-9;
        mpfr_free_cache();
      }
    };
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < threads; ++i) pool.emplace_back(calibrate);
    for (auto& t : pool) t.join();
  }
  double total_weight = 0;
  for (const job& j : jobs) total_weight += cost[regime_base[j.function] + j.regime] * static_cast<double>(j.count);

  std::fprintf(stderr, "accuracy: %zu functions, %zu regimes, %" PRIu64 " arguments each, seed %" PRIu64
                       ", %u threads\n",
               functions.size(), regime_count, o.samples, o.seed, threads);

  std::vector<chunk_result> results(jobs.size());
  std::vector<std::size_t> left(regime_count);  // chunks still to run, under m
  for (std::size_t k = 0; k < regime_count; ++k) left[k] = jobs_of[k].size();
  std::atomic<std::size_t> next_job{0};
  std::mutex m;
  std::condition_variable changed;
  double done_weight = 0;
  std::vector<std::size_t> finished;  // regimes in order of completion, not yet announced

  const auto start = std::chrono::steady_clock::now();
  auto worker = [&] {
    for (std::size_t k; (k = next_job++) < jobs.size();) {
      const job& j = jobs[k];
      const function& f = functions[j.function];
      results[k] = run_job(f, f.regimes[j.regime], o.seed, j.first, j.count, o.plot_points);
      const std::size_t flat = regime_base[j.function] + j.regime;
      std::lock_guard<std::mutex> lock(m);
      done_weight += cost[flat] * static_cast<double>(j.count);
      if (--left[flat] == 0) finished.push_back(flat);
      changed.notify_one();
    }
    mpfr_free_cache();
  };
  std::vector<std::thread> pool;
  for (unsigned i = 0; i < threads; ++i) pool.emplace_back(worker);

  // Progress: a line per finished regime, and a heartbeat during long ones.
  {
    std::size_t announced = 0;
    auto last_line = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(m);
    while (announced < regime_count) {
      changed.wait_for(lock, std::chrono::seconds(1));
      const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      const double left_s = done_weight > 0 ? elapsed * (total_weight - done_weight) / done_weight : 0;
      for (; !finished.empty(); finished.erase(finished.begin())) {
        const std::size_t flat = finished.front();
        std::size_t fi = 0;
        while (fi + 1 < functions.size() && regime_base[fi + 1] <= flat) ++fi;
        side_stats ours, platform;
        for (std::size_t k : jobs_of[flat]) {
          ours.merge(results[k].ours);
          platform.merge(results[k].platform);
        }
        ++announced;
        std::fprintf(stderr, "[%zu/%zu] %-7s %-48s max %s ulp (platform %s)   %s elapsed, about %s left\n",
                     announced, regime_count, functions[fi].name, functions[fi].regimes[flat - regime_base[fi]].name.c_str(),
                     ulps(ours.max).c_str(), ulps(platform.max).c_str(), duration(elapsed).c_str(),
                     duration(left_s).c_str());
        last_line = std::chrono::steady_clock::now();
      }
      if (std::chrono::steady_clock::now() - last_line > std::chrono::seconds(15)) {
        std::fprintf(stderr, "        %.1f%% done, %s elapsed, about %s left\n", 100 * done_weight / total_weight,
                     duration(elapsed).c_str(), duration(left_s).c_str());
        last_line = std::chrono::steady_clock::now();
      }
    }
  }
  for (auto& t : pool) t.join();
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  // Merge the chunks of each regime in order.
  std::vector<std::vector<regime_result>> merged(functions.size());
  for (std::size_t fi = 0; fi < functions.size(); ++fi) {
    merged[fi].resize(functions[fi].regimes.size());
    for (std::size_t ri = 0; ri < functions[fi].regimes.size(); ++ri) {
      regime_result& r = merged[fi][ri];
      for (std::size_t k : jobs_of[regime_base[fi] + ri]) {
        r.ours.merge(results[k].ours);
        r.platform.merge(results[k].platform);
        r.points.insert(r.points.end(), results[k].points.begin(), results[k].points.end());
      }
    }
  }

  const std::string date = utc_date();
  std::string command = o.command;
  if (command.empty()) {
    for (int i = 0; i < argc; ++i) command += (i ? " " : "") + std::string(argv[i]);
  }

  // The tables: a headline per function, then one table per function. The
  // headline leaves out the regimes whose measure is the absolute error and
  // those of a documented flush to zero; their own tables show them.
  std::ostringstream tables;
  tables << "| function | max ulp ours | in regime | max ulp platform | in regime |\n|---|---:|---|---:|---|\n";
  std::vector<std::string> left_out;
  for (std::size_t fi = 0; fi < functions.size(); ++fi) {
    const function& f = functions[fi];
    double ours = -1, platform = -1;
    std::size_t ours_at = 0, platform_at = 0;
    for (std::size_t ri = 0; ri < f.regimes.size(); ++ri) {
      if (f.regimes[ri].absolute || !f.regimes[ri].headline) {
        left_out.push_back(std::string(f.name) + " " + f.regimes[ri].name);
        continue;
      }
      if (merged[fi][ri].ours.max > ours) ours = merged[fi][ri].ours.max, ours_at = ri;
      if (merged[fi][ri].platform.max > platform) platform = merged[fi][ri].platform.max, platform_at = ri;
    }
    tables << "| [" << f.name << "](#" << f.name << ") | " << ulps(ours) << " | " << cell(f.regimes[ours_at].name)
           << " | " << ulps(platform) << " | " << cell(f.regimes[platform_at].name) << " |\n";
  }
  if (!left_out.empty()) {
    tables << "\nLeft out of this table, and shown in their functions' tables: ";
    for (std::size_t i = 0; i < left_out.size(); ++i) tables << (i ? "; " : "") << left_out[i];
    tables << ".\n";
  }
  tables << "\n";
  for (std::size_t fi = 0; fi < functions.size(); ++fi) write_function_table(tables, functions[fi], merged[fi], o);
  std::fputs(tables.str().c_str(), stdout);
  std::fflush(stdout);

  if (!o.doc.empty()) {
    std::ofstream doc(o.doc);
    doc << "# Accuracy\n\n"
        << "Every function with a non-trivial result, measured against MPFR and side by side with the "
           "platform's C library on the very same arguments.\n\n"
        << "- Date: " << date << "\n"
        << "- Arguments per regime: " << o.samples << " (" << o.samples * regime_count << " in all)\n"
        << "- Seed: " << o.seed << "\n"
        << "- Reproduce with: `" << command << "`\n"
        << "- Platform: glibc " << gnu_get_libc_version() << " (`libm`), g++ " << __VERSION__ << ", MPFR "
        << mpfr_get_version() << "\n"
        << "- Run time: " << duration(elapsed) << " on " << threads << " threads\n\n"
        << "The exact value is MPFR's at 256 bits. An error is (computed − exact) / ulp, where the ulp is "
           "that of the correctly rounded result (2^(e−63) for a result in [2^e, 2^(e+1)), and 2^-16445 for "
           "a denormal result); the tables give its magnitude. \"Correctly rounded\" counts the results equal "
           "to the exact value rounded to nearest. A regime is a branch range of the algorithm, a tail, or "
           "the neighbourhood of a root; within it the arguments are drawn uniformly or log-uniformly "
           "(as its plot's axis shows) from a generator seeded by the seed, the function's name, the "
           "regime's name and the position in the sample, so the same command draws the same arguments on "
           "any number of threads. The worst arguments are hex floats (`%La`); ours are also appended to "
           "`tests/data/<function>.txt`, which the tests read (near the roots those of the largest absolute "
           "error; none for a regime that mirrors another bit for bit or whose errors are a documented "
           "flush to zero).\n\n";
    if (!o.csv.empty()) {
      doc << "Each plot shows the signed error in ulps of the first " << o.plot_points
          << " arguments of every regime, ours and the platform's.\n\n";
    }
    doc << tables.str();
  }

  if (!o.csv.empty()) {
    std::ofstream csv(o.csv);
    csv << "function,regime_index,regime,axis,scale,t,negative,ours,platform\n";
    for (std::size_t fi = 0; fi < functions.size(); ++fi) {
      for (std::size_t ri = 0; ri < functions[fi].regimes.size(); ++ri) {
        const regime& g = functions[fi].regimes[ri];
        const char* scale = g.how == distribution::uniform ? "linear" : g.how == distribution::log_uniform ? "log" : "symlog";
        std::string quoted = "\"" + g.name + "\"";
        for (const plot_point& p : merged[fi][ri].points) {
          char buf[160];
          // Log-scaled variables may lie far outside the range of a double:
          // write the decimal logarithm of the magnitude and the sign apart.
          const long double t = g.how == distribution::uniform ? p.t : std::log10(std::fabs(p.t));
          std::snprintf(buf, sizeof buf, "%.10Lg,%d,%.6g,%.6g", t, std::signbit(p.t) ? 1 : 0, p.ours, p.platform);
          csv << functions[fi].name << "," << ri << "," << quoted << ",\"" << g.axis << "\"," << scale << "," << buf
              << "\n";
        }
      }
    }
  }

  if (!o.regression_dir.empty()) {
    for (std::size_t fi = 0; fi < functions.size(); ++fi) append_regression_inputs(o, functions[fi], merged[fi], date);
  }
  std::fprintf(stderr, "accuracy: done in %s\n", duration(elapsed).c_str());
  return 0;
}
