// Every exported function behind one calling shape, for the checks that call
// them all: the thread stress, the hostile-encoding sweep, the allocation
// count and the fuzz target. Header-only and free of gtest, so the fuzz
// target, built with clang from the library sources, shares it.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "math/fp_bits.hpp"
#include "orv_kestle_math_c99l.h"

namespace kestle_test {

// A result as bits: the 10 significant bytes of a long double, or an integer
// result widened to 64 bits with `high` 0. Equal bits, equal results: +0 and
// -0 differ, NaN payloads count.
struct result_bits {
  std::uint64_t low = 0;
  std::uint16_t high = 0;
  friend bool operator==(const result_bits& a, const result_bits& b) { return a.low == b.low && a.high == b.high; }
  friend bool operator!=(const result_bits& a, const result_bits& b) { return !(a == b); }
};

inline result_bits bits_of(long double v) {
  const orv_kestle::math::fp::x87_bits b = orv_kestle::math::fp::to_bits(v);
  result_bits r;
  r.low = b.significand;
  r.high = b.sign_exponent;
  return r;
}

inline result_bits bits_of_integer(long long v) {
  result_bits r;
  r.low = static_cast<std::uint64_t>(v);
  return r;
}

inline long double long_double_of(std::uint16_t sign_exponent, std::uint64_t significand) {
  return orv_kestle::math::fp::from_bits(sign_exponent, significand);
}

// The NaN of the domain and pole reports.
constexpr std::uint16_t report_nan_sign_exponent = 0x7FFF;
constexpr std::uint64_t report_nan_significand = 0xC000000000000000ull;
inline bool is_report_nan(const result_bits& r) {
  return r.high == report_nan_sign_exponent && r.low == report_nan_significand;
}

enum class result_kind {
  real,     // long double
  integer,  // long, long long
  truth,    // the classification templates' int or bool
};

struct function_entry {
  const char* name;    // acoshl, ..., or the template's name (isnan, ...)
  const char* source;  // the source file that defines it: src/<source>.cpp
  int arity;         // 1 or 2; a unary function ignores y
  result_kind kind;
  bool writes_errno;   // false: never touches errno, whatever the arguments
  bool guards_flags;   // leaves the caller's exception flags as it found them
  result_bits (*call)(long double x, long double y);
};

namespace ok = orv_kestle::math::tr1;

// Sorted by name; the classification templates share their source file.
inline const function_entry all_functions[] = {
    {"acoshl", "acoshl", 1, result_kind::real, true, false,
     [](long double x, long double) { return bits_of(orv_kestle_acoshl(x)); }},
    {"asinhl", "asinhl", 1, result_kind::real, true, false,
     [](long double x, long double) { return bits_of(orv_kestle_asinhl(x)); }},
    {"atanhl", "atanhl", 1, result_kind::real, true, false,
     [](long double x, long double) { return bits_of(orv_kestle_atanhl(x)); }},
    {"cbrtl", "cbrtl", 1, result_kind::real, true, false,
     [](long double x, long double) { return bits_of(orv_kestle_cbrtl(x)); }},
    {"copysignl", "copysignl", 2, result_kind::real, false, false,
     [](long double x, long double y) { return bits_of(orv_kestle_copysignl(x, y)); }},
    {"erfcl", "erfcl", 1, result_kind::real, true, false,
     [](long double x, long double) { return bits_of(orv_kestle_erfcl(x)); }},
    {"erfl", "erfl", 1, result_kind::real, true, false,
     [](long double x, long double) { return bits_of(orv_kestle_erfl(x)); }},
    {"expm1l", "expm1l", 1, result_kind::real, true, false,
     [](long double x, long double) { return bits_of(orv_kestle_expm1l(x)); }},
    {"fmaxl", "fmaxl", 2, result_kind::real, false, false,
     [](long double x, long double y) { return bits_of(orv_kestle_fmaxl(x, y)); }},
    {"fminl", "fminl", 2, result_kind::real, false, false,
     [](long double x, long double y) { return bits_of(orv_kestle_fminl(x, y)); }},
    {"fpclassify", "fpclassifyl", 1, result_kind::truth, false, false,
     [](long double x, long double) { return bits_of_integer(ok::fpclassify(x)); }},
    {"isnan", "fpclassifyl", 1, result_kind::truth, false, false,
     [](long double x, long double) { return bits_of_integer(ok::isnan(x)); }},
    {"isinf", "fpclassifyl", 1, result_kind::truth, false, false,
     [](long double x, long double) { return bits_of_integer(ok::isinf(x)); }},
    {"isfinite", "fpclassifyl", 1, result_kind::truth, false, false,
     [](long double x, long double) { return bits_of_integer(ok::isfinite(x)); }},
    {"isnormal", "fpclassifyl", 1, result_kind::truth, false, false,
     [](long double x, long double) { return bits_of_integer(ok::isnormal(x)); }},
    {"signbit", "fpclassifyl", 1, result_kind::truth, false, false,
     [](long double x, long double) { return bits_of_integer(ok::signbit(x)); }},
    {"hypotl", "hypotl", 2, result_kind::real, true, false,
     [](long double x, long double y) { return bits_of(orv_kestle_hypotl(x, y)); }},
    {"lgammal", "lgammal", 1, result_kind::real, true, true,
     [](long double x, long double) { return bits_of(orv_kestle_lgammal(x)); }},
    {"llroundl", "llroundl", 1, result_kind::integer, true, false,
     [](long double x, long double) { return bits_of_integer(orv_kestle_llroundl(x)); }},
    {"log1pl", "log1pl", 1, result_kind::real, true, false,
     [](long double x, long double) { return bits_of(orv_kestle_log1pl(x)); }},
    {"lroundl", "lroundl", 1, result_kind::integer, true, false,
     [](long double x, long double) { return bits_of_integer(orv_kestle_lroundl(x)); }},
    {"nextafterl", "nextafterl", 2, result_kind::real, true, false,
     [](long double x, long double y) { return bits_of(orv_kestle_nextafterl(x, y)); }},
    {"nexttowardl", "nexttowardl", 2, result_kind::real, true, false,
     [](long double x, long double y) { return bits_of(orv_kestle_nexttowardl(x, y)); }},
    {"roundl", "roundl", 1, result_kind::real, true, false,
     [](long double x, long double) { return bits_of(orv_kestle_roundl(x)); }},
    {"tgammal", "tgammal", 1, result_kind::real, true, true,
     [](long double x, long double) { return bits_of(orv_kestle_tgammal(x)); }},
    {"truncl", "truncl", 1, result_kind::real, true, false,
     [](long double x, long double) { return bits_of(orv_kestle_truncl(x)); }},
};

constexpr std::size_t function_count = sizeof(all_functions) / sizeof(all_functions[0]);

// nextafter and nexttoward step by the smallest value of the current
// arithmetic, which MXCSR's flush-to-zero and denormals-are-zero bits change;
// every other function computes in x87 arithmetic, which MXCSR does not
// govern, and gives the same bits under any setting.
inline bool follows_mxcsr(const function_entry& f) {
  return std::strcmp(f.source, "nextafterl") == 0 || std::strcmp(f.source, "nexttowardl") == 0;
}

// The errno values a call may leave: its caller's (untouched), EDOM or ERANGE.
inline bool allowed_errno(int after, int before) { return after == before || after == EDOM || after == ERANGE; }

}  // namespace kestle_test
