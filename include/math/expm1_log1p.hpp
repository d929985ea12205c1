// e^x - 1 and ln(1 + x), accurate near zero.
//
// Method
//   expm1, a = |x|:
//     a > 0.5        e^x - 1 from expl; the difference loses nothing there.
//                    For x > 0 an infinite e^x is the overflow report, made
//                    without expl from 11357 on. From -46 down e^x - 1
//                    rounds to -1 (e^x < 2^-65), given without expl: with
//                    inexact down to -11355, exactly from there on
//                    (e^x < 2^-16381).
//     a < 2^-63      x itself: e^x - 1 = x(1 + x/2 + ...) rounds to x.
//     otherwise      x*Y + x*N(x)/D(x): Y is a single-precision offset close
//                    to (e^x - 1)/x on the interval, the rational term a small
//                    correction, so its relative error hardly reaches the sum.
//   The regions are told from the encoding: the magnitude key of a normal x
//   against the limits, and the other encodings by kind. The tests come in
//   the order -1, x, the rational, expl, each one comparison, so each of the
//   first two sends one result off alone: on arguments mixed over the four
//   results a predictor misses fewer of them than where the first test splits
//   the results two and two (|x| > 0.5 first: about 6 misses in 7 calls
//   against 5, for x, -1, the rational and expl at odds 1, 2, 2, 2).
//   log1p: the reports at and below -1, then the C library's log1pl.
#pragma once

#include <cmath>
#include <cstdint>

#include "math/fp_bits.hpp"
#include "math/load_time.hpp"
#include "math/policies.hpp"
#include "math/runtime_table.hpp"
#include "math/tools.hpp"

namespace orv_kestle {
namespace math {
namespace detail {

// [-0.5, 0.5], variable x: (e^x - 1)/x - Y ~ N(x)/D(x); D[0] = 1. n[0] = 1 - Y,
// so the whole form tends to x as x tends to 0. Y + N/D is within 2^-66.6 of
// (e^x - 1)/x, relative (at worst near -0.49).
struct expm1_n {
  static constexpr long double values[7] = {
      -2.81276702880859375000e-2L, 5.12980290285154286374e-1L, -6.67758794592881019635e-2L,
      1.31432469658444745839e-2L,  -7.23037953268802869643e-4L, 4.47441185192951335036e-5L,
      -7.14539134024984593014e-7L,
  };
};
struct expm1_d {
  static constexpr long double values[7] = {
      1.00000000000000000000e+0L,  -4.61477618025562520384e-1L, 9.61237488025708540685e-2L,
      -1.16483957658204450738e-2L, 8.73308008461557544436e-4L,  -3.87922804997682392549e-5L,
      8.07473180049193557311e-7L,
  };
};

constexpr fp::magnitude_key half_key = fp::key_of(0x3FFE, 0x8000000000000000ull);     // 0.5
constexpr fp::magnitude_key epsilon_key = fp::key_of(0x3FC0, 0x8000000000000000ull);  // 2^-63
static_assert(fp::value_of(half_key) == 0.5L && fp::value_of(epsilon_key) == fp::epsilon, "limit keys");

// The limits of the expl form. From -46 down e^x is a positive normal number
// below 2^-65 (e^-46 = 1.05e-20, 2^-65 = 2.7e-20), so e^x - 1 rounds to -1
// down to -11355, inexactly; there the C library's expl raises inexact and no
// other flag in either register, and sets no errno (a sweep of five million
// arguments there, the ends included, found nothing else), so the result and
// that flag are given without calling it.
constexpr fp::magnitude_key expl_limit_key = fp::key_of(0x400C, 0xB170000000000000ull);           // 11356
constexpr fp::magnitude_key expl_negative_limit_key = fp::key_of(0x400C, 0xB16C000000000000ull);  // 11355
constexpr fp::magnitude_key minus_one_key = fp::key_of(0x4004, 0xB800000000000000ull);             // 46
static_assert(fp::value_of(expl_limit_key) == 11356 && fp::value_of(expl_negative_limit_key) == 11355 &&
                  fp::value_of(minus_one_key) == 46,
              "limit keys");

// The sign-exponent word above the significand, as one unsigned number: from
// the key of -46 up lie x <= -46, -inf, and the negative NaNs and rejected
// encodings of those exponents; every other encoding lies below it.
inline fp::magnitude_key signed_key(const fp::x87_bits& b) noexcept {
  return fp::key_of(b.sign_exponent, b.significand);
}
constexpr fp::magnitude_key minus_one_signed_key = minus_one_key | (fp::magnitude_key(fp::x87_bits::sign_mask) << 64);

// Raises inexact where -1 is the rounded e^x - 1 of an x in (-11355, -46],
// and nothing from -11355 down, where e^x - 1 is -1 exactly, with no branch
// between the two (on mixed arguments a predictor would miss it one time in
// two): 1 + t for t = 2^-100 or 0, taken from a table by the comparison. The
// sum is no part of the result, so -1 does not wait for it: formed as
// -1 - t, the result itself waited for the comparison and the table, and the
// latency of both rows went from about 4.6 to 10.5 ns.
inline void expm1_minus_one_flag(fp::magnitude_key k) noexcept {
  static const float t[2] = {0.0f, 0x1p-100f};
  long double v = t[k < expl_negative_limit_key];
  __asm__("" : "+t"(v));  // not folded: the sum is made at run time
  v = 1 + v;
  __asm__ volatile("" : : "t"(v));
}

// x*Y + x*N(x)/D(x), the form of expm1 for 2^-63 <= |x| <= 0.5. A NaN stays
// NaN, quieted, and an encoding the x87 rejects gives its default NaN; both of
// those raise invalid. N and D are evaluated by the even/odd scheme, the odd
// part multiplied by x at the end; then x*Y, N*x, that over D, the sum.
// Split reads the coefficients as pairs of doubles (tools::split_long_double),
// which costs expm1's own calls little more than half the throughput of the
// 80-bit loads. asinh, whose rational waits for one log1pl call and feeds
// another, takes the 80-bit loads, which measured faster there: the adds of
// the pairs compete with that chain for the x87's adder.
template <class T, bool Split = true>
[[gnu::always_inline]] inline T expm1_rational(const T& x) {
  static const float Y = 1.0281276702880859375f;
  const auto& n = tools::runtime_table<expm1_n>::template table<Split>();
  const auto& d = tools::runtime_table<expm1_d>::template table<Split>();
  return x * Y + (tools::evaluate_polynomial(n, x) * x) / tools::evaluate_polynomial(d, x);
}

// What expm1_imp does with the values that may need the final result check:
// nothing (the core's own contract), or the check itself.
struct no_final_check {
  long double operator()(long double r) const noexcept { return r; }
};
struct final_check {
  long double operator()(long double r) const noexcept { return policies::check_final_result(r); }
};

// e^x - 1. Check is applied to the only values the final result check can
// report: the overflow's +inf and a denormal x, its own result. Every other
// result is normal or a zero or -1 or a NaN, which the check leaves alone:
// e^x - 1 is in [0.64, 7.1e4931] for 0.5 < x < 11357 and in [-1, -0.39] for
// x < -0.5, and the rational form's value lies within a factor 1.3 of x.
template <class T, class Policy, class Check = no_final_check>
T expm1_imp(const T& x, const tools::precision_tag64&, const Policy& pol, Check check = {}) {
  const fp::x87_bits b = fp::to_bits(x);
  const fp::magnitude_key k = b.key();
  if (signed_key(b) >= minus_one_signed_key) {  // x <= -46
    if (b.is_normal_encoding()) {
      expm1_minus_one_flag(k);
      return -1;
    }
    if (b.is_infinity()) return T(-1);
    return expm1_rational(x);  // a NaN, or an encoding the x87 rejects
  }
  if (k < epsilon_key) {
    if (b.integer_bit() && b.exponent() != 0) return x;  // normal
    if (b.is_zero()) return x;
    if (b.is_denormal_or_pseudo()) return check(x);
    return expm1_rational(x);  // an encoding the x87 rejects
  }
  // The rational form, for a rejected encoding too: the x87's default NaN.
  if (k <= half_key) return expm1_rational(x);
  // -46 < x < -0.5 or 0.5 < x < 11356, decided on the encoding (a valid
  // operand: the integer bit set) so that x is not loaded into the x87 before
  // expl. There e^x is finite (11356 < ln(largest finite) = 11356.52...) and
  // normal.
  if (b.integer_bit() && k < expl_limit_key) return ::expl(x) - 1;
  if (b.is_normal_encoding()) {
    // x >= 11356. e^x is finite up to ln(largest finite) = 11356.52...; only
    // an infinite e^x is an overflow. From 11357 on it is infinite for
    // certain, and the report is made without asking expl (whose overflow
    // path is slow).
    if (x >= 11357) return check(policies::report_overflow_error<T>(pol));
    const T e = ::expl(x);
    if (e > fp::max_value) return check(policies::report_overflow_error<T>(pol));
    return e - 1;
  }
  if (b.is_infinity()) return check(policies::report_overflow_error<T>(pol));  // +inf
  return expm1_rational(x);  // a NaN, or an encoding the x87 rejects
}

// The expm1 tables are filled on the first call that evaluates the rational
// form, not at load: this initializer only marks itself constructed.
template <class T, class Policy, class Tag>
struct expm1_initializer : initializer_base<expm1_initializer<T, Policy, Tag>> {
  static void do_init() noexcept {}
};

}  // namespace detail

// e^x - 1 with the final result check.
template <class T, class Policy>
inline typename tools::promote_args<T>::type expm1(const T& x, const Policy& pol) {
  return detail::expm1_imp(x, tools::precision_tag64(), pol, detail::final_check());
}

// ln(1 + x): x < -1 (and -inf) is a domain error, -1 an overflow to -inf; the
// rest, NaN and +inf included, is the C library's log1pl. No final check.
//
// x <= -1 is decided on the encoding: a valid operand (integer bit set) with
// the sign set and the exponent field at least that of 1; -inf (exponent all
// ones, significand 2^63) is below -1, every other such encoding is a NaN. So
// x is never loaded, and the call of log1pl passes it on as it came.
//
// The sign-exponent word of -1: the words from it up (the sign set, |x| >= 1)
// hold every argument at or below -1, and NaNs. The export's dispatch
// (src/log1pl.cpp) makes the same test on the word before the body is called.
constexpr std::uint16_t log1p_minus_one_word = fp::x87_bits::sign_mask | fp::x87_bits::exponent_bias;

template <class Policy>
inline long double log1p(const long double& x, const Policy& pol) {
  const fp::x87_bits b = fp::to_bits(x);
  constexpr std::uint16_t minus_one = log1p_minus_one_word;
  if (__builtin_expect(b.sign_exponent >= minus_one && b.integer_bit(), 0)) {
    if (b.sign_exponent == minus_one && b.significand == fp::x87_bits::integer_bit_mask) {
      return -policies::report_overflow_error<long double>(pol);
    }
    if (!b.is_nan()) return policies::report_domain_error<long double>(pol);
  }
  return ::log1pl(x);
}

}  // namespace math
}  // namespace orv_kestle
