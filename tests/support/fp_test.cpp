/*
 * Turns long doubles into exact bit encodings and back, and builds the comparisons, failure texts,
 * sampled arguments and error statistics of the tests on that. Texts and equality checks go
 * through the same two encoding accessors, so a failure message shows the very bits that were
 * compared.
 */
#include "support/fp_test.hpp"

#include "math/fp_bits.hpp"
#include "support/regression_file.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace kestle_test {

long double from_encoding(std::uint16_t se, std::uint64_t sig) {
  return orv_kestle::math::fp::from_bits(se, sig);
}

std::uint16_t sign_exponent_of(long double x) { return orv_kestle::math::fp::to_bits(x).sign_exponent; }

std::uint64_t significand_of(long double x) { return orv_kestle::math::fp::to_bits(x).significand; }

std::string describe(long double x) {
  char buf[96];
  // 1.0L ends in [0x3fff_8000000000000000]; the casts match the arguments to %x and %llx.
  std::snprintf(buf, sizeof buf, "%La [0x%04x_%016llx]", x, static_cast<unsigned>(sign_exponent_of(x)),
                static_cast<unsigned long long>(significand_of(x)));
  return buf;
}

std::string call_text(const char* name, long double x) { return std::string(name) + "(" + describe(x) + ")"; }

std::string call_text(const char* name, long double x, long double y) {
  return std::string(name) + "(" + describe(x) + ", " + describe(y) + ")";
}

::testing::AssertionResult same_encoding(const char* got_expr, const char* expected_expr, long double got,
                                         long double expected) {
  // Compared as integers, since floating-point == would reject a NaN against itself.
  if (sign_exponent_of(got) == sign_exponent_of(expected) && significand_of(got) == significand_of(expected)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << got_expr << " = " << describe(got) << "\n  expected " << expected_expr
                                       << " = " << describe(expected);
}

const char* errno_name(int e) {
  static thread_local char buf[16];
  if (e == 0) return "0";
  if (e == EDOM) return "EDOM";
  if (e == ERANGE) return "ERANGE";
  std::snprintf(buf, sizeof buf, "%d", e);
  return buf;
}

long double sampler::uniform(long double lo, long double hi) {
  // 64 random bits as a fraction in [0, 1).
  const long double u = std::ldexp(static_cast<long double>(rng_()), -64);
  // The 64-bit significand holds u exactly, but this sum rounds: with lo 1, hi 2 and the largest u
  // it gives 2, so hi can be drawn.
  return lo + (hi - lo) * u;
}

long double sampler::log_uniform(long double lo, long double hi) {
  const long double u = std::ldexp(static_cast<long double>(rng_()), -64);
  const long double r = std::exp(std::log(lo) + (std::log(hi) - std::log(lo)) * u);
  // Rounding in log and exp can land just outside the interval, hence the clamp.
  return r < lo ? lo : (r > hi ? hi : r);
}

void error_stats::add(double err, long double x) {
  ++count;
  const double a = std::fabs(err);
  // A NaN compares false with everything, so it is tested separately and kept as infinity, which
  // no later finite error displaces. On equal errors the first argument stays.
  if (a > max_abs || std::isnan(err)) {
    max_abs = std::isnan(err) ? INFINITY : a;
    worst = x;
  }
}

std::string error_stats::report() const {
  std::ostringstream s;
  s << "max error " << max_abs << " at " << describe(worst) << " over " << count << " arguments";
  return s.str();
}

int mpfr_samples(int n) {
  const char* divisor = std::getenv("KESTLE_MPFR_SAMPLE_DIVISOR");
  const long d = divisor ? std::strtol(divisor, nullptr, 10) : 1;
  // Text that is not a number parses as 0 and leaves n whole. With divisor 100, 2000 becomes 20,
  // and 50 becomes 1 rather than 0.
  if (d <= 1) return n;
  const long k = n / d;
  return k > 0 ? static_cast<int>(k) : 1;
}

std::vector<long double> regression_inputs(const std::string& name) {
  return kestle_catalogue::read_regression_values(std::string(KESTLE_TEST_DATA_DIR) + "/" + name + ".txt");
}

}  // namespace kestle_test
