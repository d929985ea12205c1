// The library's functions, each described once: its names, its symbol and
// source file, its arity and result, how it reports (errno, exception flags),
// the exact operation it is measured against, its peer in the platform's C
// library, and the regimes over which its accuracy is sampled. The symbol
// test, kestle, the fuzz target and its corpus, the accuracy tool and the test
// sweeps all read this table; adding a function means adding its entry here.
// The lists kept outside C++ (the linker version script, the header's
// declarations, the man pages, the reference's sections, the benchmark
// report's order) are checked against it by tests/test_catalogue.cpp.
//
// Header-only and free of MPFR and gtest: kestle and the fuzz target include
// it with the public header and two of the core's headers, for the format's
// limits (math/fp_bits.hpp) and erf's cut-offs (math/erf.hpp). The exact
// operation is named by an enumerator, mapped to MPFR by the oracle library
// (support/mpfr_oracle).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "math/erf.hpp"
#include "math/fp_bits.hpp"
#include "orv_kestle_math_c99l.h"

namespace kestle_catalogue {

// A result as bits: the 10 significant bytes of a long double, or an integer
// result widened to 64 bits with `high` 0. Equal bits, equal results: +0 and
// -0 differ, NaN payloads count.
struct result_bits {
  std::uint64_t low = 0;
  std::uint16_t high = 0;
  friend bool operator==(const result_bits& a, const result_bits& b) { return a.low == b.low && a.high == b.high; }
  friend bool operator!=(const result_bits& a, const result_bits& b) { return !(a == b); }
};

// x87 layout in memory: bytes 0-7 the significand, bytes 8-9 sign and exponent.
inline result_bits bits_of(long double v) {
  unsigned char raw[sizeof v];
  std::memcpy(raw, &v, sizeof v);
  result_bits r;
  std::memcpy(&r.low, raw, 8);
  std::memcpy(&r.high, raw + 8, 2);
  return r;
}

inline result_bits bits_of_integer(long long v) {
  result_bits r;
  r.low = static_cast<std::uint64_t>(v);
  return r;
}

// The long double whose bits `bits_of` gave.
inline long double real_of(const result_bits& r) {
  unsigned char raw[sizeof(long double)] = {};
  std::memcpy(raw, &r.low, 8);
  std::memcpy(raw + 8, &r.high, 2);
  long double v;
  std::memcpy(&v, raw, sizeof v);
  return v;
}

enum class result_kind {
  real,     // long double
  integer,  // long, long long
  truth,    // the classification templates' int or bool
};

// The exact operation a function is measured against (none: not measured).
enum class oracle { none, acosh, asinh, atanh, cbrt, erf, erfc, expm1, gamma, hypot, lgamma_abs, log1p };

// How the regime's variable t is drawn from [lo, hi).
enum class distribution {
  uniform,      // t uniform
  log_uniform,  // log t uniform, 0 < lo < hi
  signed_log,   // |t| log-uniform, random sign
};

// How the argument is formed from t.
enum class formed {
  t,            // x = t
  minus_t,      // x = -t
  one_plus_t,   // x = 1 + t
  one_minus_t,  // x = 1 - t
  t_minus_one,  // x = t - 1
  root_plus_t,  // x = root + t
  ratio,        // two arguments: t = s/L, the smaller magnitude over the larger, L log-uniform on [large_lo, large_hi)
};

// A regime: a branch range of the algorithm, a tail, or the neighbourhood of
// a root. The accuracy report samples every reported regime; the test sweep
// draws the first `test_samples` of the same arguments (the report's default
// seed), so a tolerance at or above the report's maximum holds. Tolerances are
// the measured maxima with a small margin: raise one only with the argument
// that justifies it.
struct regime {
  const char* name = "";  // shown in the report, e.g. "[0.5, 1.5)"
  distribution how = distribution::uniform;
  long double lo = 0, hi = 0;  // range of t
  formed x = formed::t;
  const char* axis = "x";  // what t is, for the plot's x axis
  long double root = 0;    // formed::root_plus_t
  long double large_lo = 0, large_hi = 0;  // formed::ratio
  double tolerance = 0;  // largest |error| in ulps, or in absolute terms where `absolute`
  int test_samples = 0;  // arguments of the test sweep (0: not swept by the tests)
  bool absolute = false;  // the result passes through 0: the absolute error is the measure
  bool poles_excluded = false;  // integer arguments are drawn again (the poles of a gamma function)
  bool regression = true;  // its worst arguments are hard cases for the tests
  bool headline = true;    // its maximum counts in the report's summary table
  bool reported = true;    // sampled by the accuracy report (false: by the tests only)

  // A copy with one field changed: the modifiers below.
  template <class T>
  constexpr regime with(T regime::*field, T value) const {
    regime r = *this;
    r.*field = value;
    return r;
  }
  constexpr regime held_to(double ulps_or_absolute, int samples) const {
    return with(&regime::tolerance, ulps_or_absolute).with(&regime::test_samples, samples);
  }
  // Its errors mirror those of another regime bit for bit: no new hard cases.
  constexpr regime without_regression_inputs() const { return with(&regime::regression, false); }
  // Its errors are those of a documented limit (results flushed to zero), not
  // of an approximation: neither hard cases nor part of the summary.
  constexpr regime flushed_to_zero() const { return without_regression_inputs().with(&regime::headline, false); }
  constexpr regime without_poles() const { return with(&regime::poles_excluded, true); }
  constexpr regime measured_absolutely() const { return with(&regime::absolute, true); }
  // A stretch the report leaves to the tests (its note says which).
  constexpr regime tests_only() const { return with(&regime::reported, false); }
};

constexpr regime range(const char* name, distribution how, long double lo, long double hi, formed x = formed::t,
                       const char* axis = "x") {
  regime r;
  r.name = name;
  r.how = how;
  r.lo = lo;
  r.hi = hi;
  r.x = x;
  r.axis = axis;
  return r;
}
constexpr regime uni(const char* name, long double lo, long double hi) {
  return range(name, distribution::uniform, lo, hi);
}
constexpr regime logu(const char* name, long double lo, long double hi) {
  return range(name, distribution::log_uniform, lo, hi);
}
// x = -t with t log-uniform on [lo, hi).
constexpr regime neg_logu(const char* name, long double lo, long double hi) {
  return range(name, distribution::log_uniform, lo, hi, formed::minus_t, "-x");
}
// x = root + t, |t| log-uniform on [lo, hi), either sign; measured absolutely.
constexpr regime near(const char* name, long double root, long double lo, long double hi) {
  regime r = range(name, distribution::signed_log, lo, hi, formed::root_plus_t, "x - root").measured_absolutely();
  r.root = root;
  return r;
}
constexpr regime ratio(const char* name, distribution how, long double lo, long double hi, long double large_lo,
                       long double large_hi) {
  regime r = range(name, how, lo, hi, formed::ratio, "s/L");
  r.large_lo = large_lo;
  r.large_hi = large_hi;
  return r;
}

namespace limits {
namespace fp = orv_kestle::math::fp;
using erf_limits = orv_kestle::math::detail::erf_limits;
// The format's limits.
constexpr long double root_eps = fp::root_epsilon;  // 2^-31.5, the branch limit of several cores
constexpr long double fourth_root_eps = fp::fourth_root_epsilon;
constexpr long double one_div_root_eps = fp::one_div_root_epsilon;
constexpr long double above_one_div_root_eps = 0xb.504f333f9de6486p+28L;  // its upper neighbour
constexpr long double max_value = fp::max_value;
constexpr long double min_normal = fp::min_normal;
constexpr long double min_denormal = fp::min_denormal;
constexpr long double above_half = 0x8.000000000000001p-4L;  // the neighbours above 0.5, 1, 1.5 and 2
constexpr long double above_one = 0x8.000000000000001p-3L;
constexpr long double above_one_and_a_half = 0xc.000000000000001p-3L;
constexpr long double above_two = 0x8.000000000000001p-2L;
// erf's core: its tiny-argument limit (the double 1e-10), the cut-off from
// which erf is 1 (6.4f), and the end of erfc's last interval (106.5), beyond
// which lies its tail of denormal and zero results.
constexpr long double tenth_nano = fp::value_of(erf_limits::tiny);
constexpr long double erf_cutoff = fp::value_of(erf_limits::erf_cutoff);
constexpr long double erfc_tail = fp::value_of(erf_limits::erfc_tail);
// The largest arguments with a finite tgamma and lgamma, and their upper
// neighbours (the first whose result overflows).
constexpr long double tgamma_last_finite = 0xd.b718c066b352e21p+7L;
constexpr long double above_tgamma_last_finite = 0xd.b718c066b352e22p+7L;
constexpr long double above_lgamma_last_finite = 0xb.8d54c8bfffdebf5p+16367L;
}  // namespace limits

namespace regimes {
using namespace limits;
using d = distribution;

inline constexpr regime expm1[] = {
    range("|x| < 2^-63, x itself", d::signed_log, 0x1p-80L, 0x1p-63L, formed::t, "x").held_to(1.0, 2000),
    logu("rational, [2^-63, 0.5]", 0x1p-63L, above_half).held_to(1.55, 20000),
    neg_logu("rational, [-0.5, -2^-63]", 0x1p-63L, above_half).held_to(2.15, 20000),
    logu("expl, (0.5, 11356)", above_half, 11356.0L).held_to(2.1, 20000),
    neg_logu("expl, (-45, -0.5)", above_half, 45.0L).held_to(1.7, 20000),
    neg_logu("expl, (-11356, -45], result -1 to the precision", 45.0L, 11356.0L).held_to(1.7, 2000),
    uni("expl, [11356, 11356.5], finite up to ln(largest value)", 11356.0L, 11356.5L).held_to(2.1, 2000).tests_only(),
};

inline constexpr regime log1p[] = {
    range("(-1, -0.5]", d::log_uniform, 0x1p-64L, 0.5L, formed::t_minus_one, "x + 1").held_to(2.45, 10000),
    neg_logu("(-0.5, 0)", 0x1p-80L, 0.5L).held_to(2.45, 10000),
    logu("(0, 1)", 0x1p-80L, 1.0L).held_to(2.25, 10000),
    logu("[1, 1e4000)", 1.0L, 1e4000L).held_to(2.25, 10000),
};

// erfc carries the rounding error of z*z, up to ulp(z*z)/2 in the exponent of
// e^(-z*z): up to about z*z ulps of the result, which dominates from 1.5 on;
// erf takes a fraction of it through 1 - erfc. Beyond its cut-off erf is 1
// where 1 - erfc still rounds below 1 (up to 2.6 ulps off).
inline constexpr regime erf[] = {
    logu("(0, 1e-10), 1.125x + cx", min_denormal, tenth_nano).held_to(1.1, 20000),
    logu("[1e-10, 0.5), rational in x^2", tenth_nano, 0.5L).held_to(1.6, 20000),
    uni("[0.5, 1.5), 1 - erfc", 0.5L, 1.5L).held_to(2.6, 20000),
    uni("[1.5, 2.5), 1 - erfc", 1.5L, 2.5L).held_to(0.65, 20000),
    uni("[2.5, 4.5), 1 - erfc", 2.5L, 4.5L).held_to(0.51, 5000),
    uni("[4.5, 6.4), 1 - erfc", 4.5L, erf_cutoff).held_to(0.51, 5000),
    uni("[6.4, 7), exactly 1", erf_cutoff, 7.0L).held_to(2.65, 5000),
    // erf is odd bit for bit: the hard cases are those of the positive regimes.
    neg_logu("(-6.4, -1e-10], -erf(-x)", tenth_nano, erf_cutoff).without_regression_inputs().held_to(2.6, 2000),
};

// MPFR's erfc is slow far out: fewer arguments there.
inline constexpr regime erfc[] = {
    logu("(0, 1e-10), 1 - erf", min_denormal, tenth_nano).held_to(0.51, 20000),
    logu("[1e-10, 0.5), 1 - erf", tenth_nano, 0.5L).held_to(2.1, 20000),
    uni("[0.5, 1.5)", 0.5L, 1.5L).held_to(4.2, 20000),
    uni("[1.5, 2.5)", 1.5L, 2.5L).held_to(6.5, 20000),
    uni("[2.5, 4.5)", 2.5L, 4.5L).held_to(18.5, 5000),
    uni("[4.5, 10), rational in 1/x", 4.5L, 10.0L).held_to(66, 2000),
    uni("[10, 30), rational in 1/x", 10.0L, 30.0L).held_to(520, 1000),
    uni("[30, 106.5), rational in 1/x", 30.0L, erfc_tail).held_to(8300, 2000),
    uni("[106.5, 106.75), smallest normal and denormal results", erfc_tail, 106.75L).held_to(8300, 20000),
    neg_logu("[-0.5, 0), 1 + erf(-x)", 0x1p-70L, above_half).held_to(1.05, 20000),
    range("(-6.4, -0.5), 2 - erfc(-x)", d::uniform, above_half, 6.4L, formed::minus_t, "-x").held_to(1.45, 20000),
};

inline constexpr regime tgamma[] = {
    logu("[2^-16384, sqrt(eps)), 1/x - euler", 0x1p-16384L, root_eps).held_to(1.35, 20000),
    logu("[sqrt(eps), 1), Lanczos", root_eps, 1.0L).held_to(12.85, 20000),
    uni("(1, 10), Lanczos", 1.0L, 10.0L).held_to(18.1, 20000),
    uni("[10, 170), Lanczos", 10.0L, 170.0L).held_to(18.1, 20000),
    uni("[170, 1545), Lanczos", 170.0L, 1545.0L).held_to(15.7, 20000),
    uni("[1545, 1755.5), Lanczos, power split in two", 1545.0L, 1755.5L).held_to(6.6, 20000),
    uni("[1755.5, last finite], power split in two", 1755.5L, above_tgamma_last_finite).held_to(6.6, 2000).tests_only(),
    range("(-2^-60, 0), shifted up", d::log_uniform, 0x1p-16000L, 0x1p-60L, formed::minus_t, "-x")
        .held_to(9.9, 2000)
        .tests_only(),
    range("(-20, 0), shifted up", d::uniform, 0x1p-60L, 20.0L, formed::minus_t, "-x").without_poles().held_to(14.5, 20000),
    range("(-170, -20], reflection", d::uniform, 20.0L, 170.0L, formed::minus_t, "-x").without_poles().held_to(17.6, 20000),
    range("(-1754.5, -170], reflection", d::uniform, 170.0L, 1754.5L, formed::minus_t, "-x")
        .without_poles()
        .held_to(16.55, 20000),
    // Results flushed to +0 where the exact value is a denormal: errors up to
    // 2^64 ulps of 2^-16445, checked by the tests' own rows, not swept.
    range("(-1760, -1754.5], reflection, denormal results", d::uniform, 1754.5L, 1760.0L, formed::minus_t, "-x")
        .without_poles()
        .flushed_to_zero(),
};

// The negative roots of ln |Gamma| (two in each of (-3, -2), (-4, -3) and
// (-5, -4)) are the long doubles next to the zeros, found by bisection with
// MPFR; each neighbourhood keeps clear of the poles on either side.
inline constexpr regime lgamma[] = {
    logu("(0, sqrt(eps)), -log x or log(1/x - euler)", min_denormal, root_eps).held_to(0.85, 20000),
    neg_logu("(-sqrt(eps), 0), log(1/x - euler)", min_denormal, root_eps).held_to(0.85, 20000),
    logu("[sqrt(eps), 0.5], shifted into B", root_eps, above_half).held_to(2.65, 20000),
    uni("(0.5, 1), shifted into C", above_half, 1.0L).held_to(2.9, 20000),
    uni("(1, 1.5], B", above_one, above_one_and_a_half).held_to(2.3, 20000),
    uni("(1.5, 2), C", above_one_and_a_half, 2.0L).held_to(2.45, 20000),
    uni("(2, 3), A", above_two, 3.0L).held_to(2.35, 20000),
    uni("[3, 15), A after reduction", 3.0L, 15.0L).held_to(3.6, 20000),
    uni("[15, 100), log of tgamma", 15.0L, 100.0L).held_to(1.15, 20000),
    logu("[100, 1e4928), scaled Lanczos", 100.0L, 1e4928L).held_to(2.3, 20000),
    logu("[1e4928, last finite], scaled Lanczos", 1e4928L, above_lgamma_last_finite).held_to(2.3, 2000).tests_only(),
    neg_logu("(-1, -sqrt(eps)], reflection", root_eps, 1.0L).held_to(3.65, 20000),
    range("(-2, -1), reflection", d::uniform, 1.0L, 2.0L, formed::minus_t, "-x").without_poles().held_to(3.65, 20000),
    // Two roots in every unit interval below -2 (those of the first three
    // also have regimes of their own below); next to the poles the terms of
    // the reflection grow like ln(n!), and so does the absolute error.
    range("(-20, -2), reflection, through 0 twice per unit", d::uniform, 2.0L, 20.0L, formed::minus_t, "-x")
        .without_poles()
        .measured_absolutely()
        .held_to(6.4e-18, 20000),
    neg_logu("(-2^63, -20], reflection", 20.0L, 0x1p63L).without_poles().held_to(3.25, 20000),
    near("near the root 1", 1.0L, 0x1p-64L, 0x1p-4L).held_to(1.25e-20, 20000),
    near("near the root 2", 2.0L, 0x1p-63L, 0x1p-4L).held_to(5.6e-21, 20000),
    near("near the root -2.74768", -0xa.fda0850dec8065fp-2L, 0xa.fda0850dec8065fp-65L, 0x8p-9L).held_to(2.15e-19, 5000),
    near("near the root -2.45702", -0x9.d3fe4b007c360abp-2L, 0x9.d3fe4b007c360abp-65L, 0x8p-9L).held_to(2.15e-19, 5000),
    near("near the root -3.95529", -0xf.d238aa3e17f285dp-2L, 0xf.d238aa3e17f285dp-65L, 0x8p-9L).held_to(6.4e-18, 5000),
    near("near the root -3.14358", -0xc.9306de4f2cd7befp-2L, 0xc.9306de4f2cd7befp-65L, 0x8p-9L).held_to(6.4e-18, 5000),
    near("near the root -4.99154", -0x9.fbabbd37757e6a3p-1L, 0x9.fbabbd37757e6a3p-64L, 0x8.a8859115032bap-11L)
        .held_to(6.4e-18, 5000),
    near("near the root -4.03936", -0x8.14273c2ccac0619p-1L, 0x8.14273c2ccac0619p-64L, 0x8p-9L).held_to(6.4e-18, 5000),
};

inline constexpr regime asinh[] = {
    range("|x| < sqrt(eps), x itself", d::signed_log, min_denormal, root_eps, formed::t, "x").held_to(0.5, 2000),
    logu("[sqrt(eps), eps^(1/4)), x - x^3/6", root_eps, fourth_root_eps).held_to(0.6, 20000),
    logu("[eps^(1/4), 0.5), log1p form", fourth_root_eps, 0.5L).held_to(2.95, 20000),
    logu("[0.5, 1/sqrt(eps)], log form", 0.5L, above_one_div_root_eps).held_to(4.0, 20000),
    logu("(1/sqrt(eps), max], log x + ln 2", above_one_div_root_eps, max_value).held_to(0.45, 20000),
    neg_logu("(-max, -eps^(1/4)], -asinh(-x)", fourth_root_eps, max_value).held_to(4.0, 2000),
};

inline constexpr regime acosh[] = {
    range("[1, 1 + sqrt(eps)), series", d::log_uniform, 0x1p-63L, root_eps, formed::one_plus_t, "x - 1")
        .held_to(1.5, 20000),
    range("[1 + sqrt(eps), 1.5), log1p form", d::log_uniform, root_eps, 0.5L, formed::one_plus_t, "x - 1")
        .held_to(2.95, 20000),
    logu("[1.5, 1/sqrt(eps)], log form", 1.5L, above_one_div_root_eps).held_to(2.25, 20000),
    logu("(1/sqrt(eps), max], log x + ln 2", above_one_div_root_eps, max_value).held_to(0.45, 20000),
};

inline constexpr regime atanh[] = {
    range("|x| < sqrt(eps), x itself", d::signed_log, min_denormal, root_eps, formed::t, "x").held_to(0.5, 2000),
    logu("[sqrt(eps), eps^(1/4)), x + x^3/3", root_eps, fourth_root_eps).held_to(0.75, 20000),
    logu("[eps^(1/4), 0.5), log1p difference", fourth_root_eps, 0.5L).held_to(2.85, 20000),
    range("[0.5, 1 - 2^-63], quotient form", d::log_uniform, 0x1p-63L, above_half, formed::one_minus_t, "1 - x")
        .held_to(1.6, 20000),
    // The last argument below 1, 1 - 2^-64.
    range("(1 - 2^-63, 1), quotient form", d::log_uniform, 0x1p-64L, 0x1p-63L, formed::one_minus_t, "1 - x")
        .held_to(1.6, 200)
        .tests_only(),
    neg_logu("(-0.5, -sqrt(eps)], log1p difference", root_eps, 0.5L).held_to(2.75, 20000),
    range("[-1 + 2^-63, -0.5], quotient form", d::log_uniform, 0x1p-63L, above_half, formed::t_minus_one, "x + 1")
        .held_to(1.55, 20000),
    range("(-1, -1 + 2^-63), quotient form", d::log_uniform, 0x1p-64L, 0x1p-63L, formed::t_minus_one, "x + 1")
        .held_to(1.55, 200)
        .tests_only(),
};

inline constexpr regime cbrt[] = {
    logu("normal, exponent up to 16380", min_normal, 0x1p16380L).held_to(3.45, 20000),
    uni("[1, 8)", 1.0L, 8.0L).held_to(3.3, 20000),
    logu("denormal arguments", min_denormal, min_normal).held_to(2.95, 20000),
    logu("exponent above 16380, cube-free iteration", 0x1p16380L, max_value).held_to(0.95, 20000),
    neg_logu("negative, normal", min_normal, 0x1p16380L).held_to(3.45, 20000),
};

// t = s/L, the smaller magnitude over the larger; L log-uniform.
inline constexpr regime hypot[] = {
    ratio("s/L < 2^-63, L itself", d::log_uniform, 0x1p-100L, 0x1p-63L, 0x1p-8000L, 0x1p8000L).held_to(0.5, 20000),
    ratio("s/L in [2^-63, 2^-32)", d::log_uniform, 0x1p-63L, 0x1p-32L, 0x1p-8000L, 0x1p8000L).held_to(2.0, 20000),
    ratio("s/L in [2^-32, 2^-8)", d::log_uniform, 0x1p-32L, 0x1p-8L, 0x1p-8000L, 0x1p8000L).held_to(2.0, 20000),
    ratio("s/L in [2^-8, 0.5)", d::log_uniform, 0x1p-8L, 0.5L, 0x1p-8000L, 0x1p8000L).held_to(2.0, 20000),
    ratio("s/L in [0.5, 1)", d::uniform, 0.5L, 1.0L, 0x1p-8000L, 0x1p8000L).held_to(2.0, 20000),
    ratio("s/L in [2^-8, 1), denormal L", d::log_uniform, 0x1p-8L, 1.0L, min_denormal, min_normal).held_to(1.15, 20000),
    ratio("s/L in [2^-8, 1), L near the largest value", d::log_uniform, 0x1p-8L, 1.0L, 0x1p16382L, max_value)
        .held_to(1.95, 20000),
    // The magnitudes between those the report samples, where the scaling by a
    // power of two still keeps the squares in range.
    ratio("s/L in [2^-8, 1), L in [2^8000, 2^16382)", d::log_uniform, 0x1p-8L, 1.0L, 0x1p8000L, 0x1p16382L)
        .held_to(2.0, 2000)
        .tests_only(),
    ratio("s/L in [2^-8, 1), normal L below 2^-8000", d::log_uniform, 0x1p-8L, 1.0L, min_normal, 0x1p-8000L)
        .held_to(2.0, 2000)
        .tests_only(),
};
}  // namespace regimes

// lgammal writes the global signgam; the reentrant form keeps threads apart.
inline long double platform_lgamma(long double x) {
  int sign = 0;
  return ::lgammal_r(x, &sign);
}

// What a function does beyond its result, where a check must know it.
enum trait : unsigned {
  follows_mxcsr = 1,      // its result follows MXCSR's flush-to-zero and denormals-are-zero bits:
                          // it steps by the smallest value of the current SSE arithmetic
  rounds_to_integer = 2,  // rounds to an integer; an integer it cannot represent is a
                          // rounding error (ERANGE, invalid and overflow)
  returns_arguments = 4,  // returns one of its arguments as it is, a signalling NaN included
};

// Every function behind the one calling shape of `call` and `platform`.
template <auto f>
result_bits real_1(long double x, long double) {
  return bits_of(f(x));
}
template <auto f>
result_bits real_2(long double x, long double y) {
  return bits_of(f(x, y));
}
template <auto f>
result_bits integer_1(long double x, long double) {
  return bits_of_integer(f(x));
}

// What a function's signature says: its number of parameters and the kind of
// its result. (Deduced by a function template: glibc's declarations carry
// attributes that a class template's argument would drop with a warning.)
struct signature {
  int arity;
  bool real;     // returns long double
  bool boolean;  // returns bool
};
template <class R, class... A, bool E>
constexpr signature signature_of(R (*)(A...) noexcept(E)) {
  return {static_cast<int>(sizeof...(A)), std::is_same<R, long double>::value, std::is_same<R, bool>::value};
}
// Two functions taking and returning the same types.
template <class R, class... A, bool E, class S, class... B, bool F>
constexpr bool alike(R (*)(A...) noexcept(E), S (*)(B...) noexcept(F)) {
  return std::is_same<R (*)(A...), S (*)(B...)>::value;
}

// f behind the calling shape: real_1, real_2 or integer_1, by its signature.
template <auto f>
constexpr result_bits (*bits_call())(long double, long double) {
  constexpr signature s = signature_of(f);
  static_assert(s.arity == 1 || s.arity == 2, "one or two arguments");
  if constexpr (!s.real) {
    static_assert(s.arity == 1, "an integer result of one argument");
    return integer_1<f>;
  } else if constexpr (s.arity == 1) {
    return real_1<f>;
  } else {
    return real_2<f>;
  }
}

// Room for the names derived from an entry's name; a name that does not fit,
// or a C name without its l suffix, calls this function, which is not
// constexpr: the table then fails to compile.
inline void derived_name_is_malformed() {}

template <std::size_t N>
constexpr void append(char (&to)[N], const char* from, std::size_t count = ~std::size_t(0)) {
  std::size_t n = 0;
  while (to[n] != '\0') ++n;
  for (std::size_t i = 0; i < count && from[i] != '\0'; ++i) {
    if (n + 1 >= N) derived_name_is_malformed();
    to[n++] = from[i];
  }
  to[n] = '\0';
}

struct function_entry {
  const char* name = "";  // acoshl, ..., or the template's name (isnan, ...)
  int arity = 1;          // 1 or 2; a unary function ignores y
  result_kind kind = result_kind::real;
  bool writes_errno = true;   // false: never touches errno, whatever the arguments
  bool guards_flags = false;  // leaves the caller's exception flags as it found them
  result_bits (*call)(long double x, long double y) = nullptr;
  const char* family = "";    // the functions built, benchmarked and tested together: bench/bench_<family>.cpp
  const char* man_page = "";  // the section 3 page that documents it (man <symbol> finds it)
  int position = 0;  // its place in the reports, the timed ones and the accuracy report alike, the families
                     // in the order they are built (1 first; 0 for the classification templates, not timed)
  unsigned traits = 0;  // trait bits
  oracle exact = oracle::none;
  // Its peer in the platform's C library behind the same calling shape
  // (nullptr for the classification templates, which have none).
  result_bits (*platform)(long double x, long double y) = nullptr;
  const regime* regimes = nullptr;  // the sampled ranges, in the report's order
  std::size_t regime_count = 0;
  const char* note = "";  // printed under its table in the accuracy report
  // Derived from the name by the builders below.
  char stem[16] = {};           // the name without the l suffix: acosh, ..., isnan
  char symbol[72] = {};         // in the shared object's dynamic symbol table, demangled
  char source[16] = {};         // the source file that defines it: src/<source>.cpp
  char platform_name[16] = {};  // the peer's name: the C name, lgammal_r for lgamma ("" for none)

  const regime* begin() const { return regimes; }
  const regime* end() const { return regimes + regime_count; }
  bool follows_mxcsr() const { return (traits & trait::follows_mxcsr) != 0; }
  bool rounds_to_integer() const { return (traits & trait::rounds_to_integer) != 0; }
  bool returns_arguments() const { return (traits & trait::returns_arguments) != 0; }
  bool measured() const { return regime_count > 0; }

  // Copies with more said: the modifiers of the table below.
  template <std::size_t N>
  constexpr function_entry measured_against(oracle o, const regime (&r)[N], const char* report_note = "") const {
    function_entry e = *this;
    e.exact = o;
    e.regimes = r;
    e.regime_count = N;
    e.note = report_note;
    return e;
  }
  constexpr function_entry having(unsigned t) const {
    function_entry e = *this;
    e.traits |= t;
    return e;
  }
  constexpr function_entry leaving_errno() const {
    function_entry e = *this;
    e.writes_errno = false;
    return e;
  }
  constexpr function_entry guarding_flags() const {
    function_entry e = *this;
    e.guards_flags = true;
    return e;
  }
  // A peer whose name is not the C name.
  constexpr function_entry peer_named(const char* peer) const {
    function_entry e = *this;
    e.platform_name[0] = '\0';
    append(e.platform_name, peer);
    return e;
  }
};

// An exported C function by its C name (acoshl), from which follow its stem
// (acosh), its symbol (orv_kestle_acoshl), its source file (src/acoshl.cpp)
// and its peer's name (acoshl); its arity and kind of result follow from the
// signature of `ours`, which `peer`, the platform's function, must share.
template <auto ours, auto peer>
constexpr function_entry c_function(const char* name, const char* family, const char* man_page, int position) {
  static_assert(alike(ours, peer), "the peer takes and returns what ours does");
  constexpr signature s = signature_of(ours);
  function_entry e;
  e.name = name;
  e.arity = s.arity;
  e.kind = s.real ? result_kind::real : result_kind::integer;
  e.call = bits_call<ours>();
  e.platform = bits_call<peer>();
  e.family = family;
  e.man_page = man_page;
  e.position = position;
  std::size_t n = 0;
  while (name[n] != '\0') ++n;
  if (n < 2 || name[n - 1] != 'l') derived_name_is_malformed();
  append(e.stem, name, n - 1);
  append(e.symbol, "orv_kestle_");
  append(e.symbol, name);
  append(e.source, name);
  append(e.platform_name, name);
  return e;
}

// A classification template by its name (isnan): instantiated for long
// double, all in one source file and on one page, never timed, never
// touching errno; its symbol is its demangled signature.
template <auto f>
constexpr function_entry classification(const char* name) {
  constexpr signature s = signature_of(f);
  static_assert(s.arity == 1 && !s.real, "one argument, an integer or truth value");
  function_entry e;
  e.name = name;
  e.kind = result_kind::truth;
  e.writes_errno = false;
  e.call = integer_1<f>;
  e.family = "fpclassify";
  e.man_page = "orv_kestle_math_tr1";
  append(e.stem, name);
  append(e.symbol, s.boolean ? "bool" : "int");
  append(e.symbol, " orv_kestle::math::tr1::");
  append(e.symbol, name);
  append(e.symbol, "<long double>(long double)");
  append(e.source, "fpclassifyl");
  return e;
}

namespace tr1 = orv_kestle::math::tr1;
// Sorted by name.
inline constexpr function_entry functions[] = {
    c_function<orv_kestle_acoshl, ::acoshl>("acoshl", "inverse_hyperbolic", "orv_kestle_asinhl", 8)
        .measured_against(oracle::acosh, regimes::acosh),
    c_function<orv_kestle_asinhl, ::asinhl>("asinhl", "inverse_hyperbolic", "orv_kestle_asinhl", 7)
        .measured_against(oracle::asinh, regimes::asinh),
    c_function<orv_kestle_atanhl, ::atanhl>("atanhl", "inverse_hyperbolic", "orv_kestle_asinhl", 9)
        .measured_against(oracle::atanh, regimes::atanh),
    c_function<orv_kestle_cbrtl, ::cbrtl>("cbrtl", "cbrt", "orv_kestle_cbrtl", 10)
        .measured_against(oracle::cbrt, regimes::cbrt),
    c_function<orv_kestle_copysignl, ::copysignl>("copysignl", "fpclassify", "orv_kestle_fmaxl", 20)
        .leaving_errno()
        .having(trait::returns_arguments),
    c_function<orv_kestle_erfcl, ::erfcl>("erfcl", "erf", "orv_kestle_erfl", 4)
        .measured_against(oracle::erfc, regimes::erfc),
    c_function<orv_kestle_erfl, ::erfl>("erfl", "erf", "orv_kestle_erfl", 3).measured_against(oracle::erf, regimes::erf),
    c_function<orv_kestle_expm1l, ::expm1l>("expm1l", "expm1_log1p", "orv_kestle_expm1l", 1)
        .measured_against(oracle::expm1, regimes::expm1,
                          "Above 11356 the result stays finite as long as expl(x) is (up to about ln(largest value) = "
                          "11356.52); only an infinite expl(x) is reported as an overflow (+inf, ERANGE). That last "
                          "stretch is checked by the tests, not sampled here."),
    c_function<orv_kestle_fmaxl, ::fmaxl>("fmaxl", "fpclassify", "orv_kestle_fmaxl", 18)
        .leaving_errno()
        .having(trait::returns_arguments),
    c_function<orv_kestle_fminl, ::fminl>("fminl", "fpclassify", "orv_kestle_fmaxl", 19)
        .leaving_errno()
        .having(trait::returns_arguments),
    classification<tr1::fpclassify<long double>>("fpclassify"),
    classification<tr1::isnan<long double>>("isnan"),
    classification<tr1::isinf<long double>>("isinf"),
    classification<tr1::isfinite<long double>>("isfinite"),
    classification<tr1::isnormal<long double>>("isnormal"),
    classification<tr1::signbit<long double>>("signbit"),
    c_function<orv_kestle_hypotl, ::hypotl>("hypotl", "hypot", "orv_kestle_hypotl", 11)
        .measured_against(oracle::hypot, regimes::hypot),
    c_function<orv_kestle_lgammal, platform_lgamma>("lgammal", "gamma", "orv_kestle_tgammal", 6)
        .guarding_flags()
        .peer_named("lgammal_r")
        .measured_against(oracle::lgamma_abs, regimes::lgamma),
    c_function<orv_kestle_llroundl, ::llroundl>("llroundl", "rounding", "orv_kestle_roundl", 15)
        .having(trait::rounds_to_integer),
    c_function<orv_kestle_log1pl, ::log1pl>("log1pl", "expm1_log1p", "orv_kestle_expm1l", 2)
        .measured_against(oracle::log1p, regimes::log1p),
    c_function<orv_kestle_lroundl, ::lroundl>("lroundl", "rounding", "orv_kestle_roundl", 14)
        .having(trait::rounds_to_integer),
    c_function<orv_kestle_nextafterl, ::nextafterl>("nextafterl", "next", "orv_kestle_nextafterl", 16)
        .having(trait::follows_mxcsr),
    c_function<orv_kestle_nexttowardl, ::nexttowardl>("nexttowardl", "next", "orv_kestle_nextafterl", 17)
        .having(trait::follows_mxcsr),
    c_function<orv_kestle_roundl, ::roundl>("roundl", "rounding", "orv_kestle_roundl", 12)
        .having(trait::rounds_to_integer),
    c_function<orv_kestle_tgammal, ::tgammal>("tgammal", "gamma", "orv_kestle_tgammal", 5)
        .guarding_flags()
        .measured_against(oracle::gamma, regimes::tgamma,
                          "From about -1754.5 down, the product x·sin(πx)·Γ(-x) of the reflection overflows and the "
                          "result is +0 with ERANGE (an underflow) where the true value is a denormal, down to about "
                          "-1760: the errors of the last regime are those zeros, in units of 2^-16445."),
    c_function<orv_kestle_truncl, ::truncl>("truncl", "rounding", "orv_kestle_roundl", 13)
        .having(trait::rounds_to_integer),
};

// The entry named `name`: its stem (acosh), its C name (acoshl) or its symbol
// (orv_kestle_acoshl); nullptr if none.
inline const function_entry* find(const char* name) {
  for (const function_entry& f : functions) {
    if (std::strcmp(name, f.stem) == 0 || std::strcmp(name, f.name) == 0 || std::strcmp(name, f.symbol) == 0) {
      return &f;
    }
  }
  return nullptr;
}

}  // namespace kestle_catalogue
