// Test helpers shared by every family: encodings, errno capture, seeded
// samplers, error statistics and the regression-input files.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace kestle_test {

// x as "%La [0xSEXP_SIGNIFICAND]".
std::string describe(long double x);

// The 80-bit value with the given sign/exponent word and significand.
long double from_encoding(std::uint16_t sign_exponent, std::uint64_t significand);
std::uint16_t sign_exponent_of(long double x);
std::uint64_t significand_of(long double x);

// Landmarks of the format, shared by the tests.
inline const long double inf = std::numeric_limits<long double>::infinity();
inline const long double max_ld = std::numeric_limits<long double>::max();
inline const long double min_normal = std::numeric_limits<long double>::min();
inline const long double min_denormal = 0x1p-16445L;
inline const long double max_denormal = from_encoding(0x0000, 0x7FFFFFFFFFFFFFFFull);
// The NaN of the domain and pole reports.
inline const long double library_nan = from_encoding(0x7FFF, 0xC000000000000000ull);

// The neighbours of x in the 80-bit format.
inline long double up(long double x) { return std::nextafter(x, inf); }
inline long double down(long double x) { return std::nextafter(x, -inf); }

// A value no function of the library writes: still there afterwards means
// errno was left alone (neither reported into nor cleared).
constexpr int errno_sentinel = 0x5A5A;

// Equal encodings: +0 and -0 differ, NaN payloads and signs count.
::testing::AssertionResult same_encoding(const char* got_expr, const char* expected_expr,
                                         long double got, long double expected);
#define EXPECT_SAME_BITS(got, expected) EXPECT_PRED_FORMAT2(::kestle_test::same_encoding, got, expected)
#define ASSERT_SAME_BITS(got, expected) ASSERT_PRED_FORMAT2(::kestle_test::same_encoding, got, expected)

// The library never writes 0 to errno: clear it, call, and 0 afterwards means
// the call left errno alone.
template <class R>
struct with_errno {
  R value;
  int err;
};
template <class F>
auto call_with_errno(F f) -> with_errno<decltype(f())> {
  errno = 0;
  auto v = f();
  const int e = errno;
  return {v, e};
}

const char* errno_name(int e);  // "0", "EDOM", "ERANGE" or the number

// A special-value row: the argument, the expected encoding and the expected
// errno (0: left alone).
struct special_value {
  long double x;
  long double expected;
  int err;
};

// The same for a function of two arguments.
struct special_pair {
  long double x, y;
  long double expected;
  int err;
};

// "name(x)" or "name(x, y)", with each argument's encoding.
std::string call_text(const char* name, long double x);
std::string call_text(const char* name, long double x, long double y);

// f on every row: the same encoding and the same errno; a failing row shows
// the call by name.
template <class F, std::size_t N>
void expect_special_values(const char* name, F f, const special_value (&rows)[N]) {
  for (const special_value& r : rows) {
    SCOPED_TRACE(call_text(name, r.x));
    const auto got = call_with_errno([&] { return f(r.x); });
    EXPECT_SAME_BITS(got.value, r.expected);
    EXPECT_STREQ(errno_name(got.err), errno_name(r.err));
  }
}

template <class F, std::size_t N>
void expect_special_values(const char* name, F f, const special_pair (&rows)[N]) {
  for (const special_pair& r : rows) {
    SCOPED_TRACE(call_text(name, r.x, r.y));
    const auto got = call_with_errno([&] { return f(r.x, r.y); });
    EXPECT_SAME_BITS(got.value, r.expected);
    EXPECT_STREQ(errno_name(got.err), errno_name(r.err));
  }
}

// Seeded samplers: the same seed always draws the same arguments.
class sampler {
 public:
  explicit sampler(std::uint64_t seed) : rng_(seed) {}
  long double uniform(long double lo, long double hi);
  // Log-uniform on [lo, hi], 0 < lo < hi.
  long double log_uniform(long double lo, long double hi);
  bool coin() { return (rng_() & 1) != 0; }
  std::uint64_t bits() { return rng_(); }

 private:
  std::mt19937_64 rng_;
};

// The number of MPFR samples for a sweep written for n: n, or n divided by the
// environment's KESTLE_MPFR_SAMPLE_DIVISOR (at least 1) where that is set. The
// sanitizer test presets set it: the sweeps then draw a prefix of their
// seeded sequence, checked against the same tolerances.
int mpfr_samples(int n);

// Largest |error| seen, where, and the count.
struct error_stats {
  double max_abs = 0;
  long double worst = 0;
  std::size_t count = 0;
  void add(double err, long double x);
  std::string report() const;  // for failure messages
};

// Arguments from tests/data/<name>.txt: one hex float (%La) per line, '#'
// starts a comment. Missing file: empty list.
std::vector<long double> regression_inputs(const std::string& name);

}  // namespace kestle_test
