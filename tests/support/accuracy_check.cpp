/*
 * Measures functions against exact values and turns the errors into test results. Both the sampled
 * sweep and the stored regression inputs go through error_in, which applies the regime's own
 * measure, and worst_case, which keeps the largest error for the printed summary. The sweep
 * asserts once on its maximum, while the regression check asserts on each input.
 */
#include "support/accuracy_check.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "support/fp_test.hpp"
#include "support/regression_file.hpp"
#include "support/sampling.hpp"

namespace kestle_test {

const function_entry& catalogue_entry(const char* stem) {
  const function_entry* f = kestle_catalogue::find(stem);
  if (!f) {
    ADD_FAILURE() << "no catalogue entry for " << stem;
    // ADD_FAILURE only records the failure; the throw is what stops a null entry from being
    // dereferenced below.
    throw std::invalid_argument(stem);
  }
  return *f;
}

const regime* regime_of(const char* stem, long double x, long double y) {
  return kestle_catalogue::regime_of(catalogue_entry(stem), x, y);
}

double error_in(const regime& r, long double got, const exact& v) {
  const double e = r.absolute ? abs_error(got, v) : ulp_error(got, v);
  // A NaN must become infinity here: it compares false with everything, so worst_case::add would
  // drop it and the sweep could pass.
  return std::isnan(e) ? std::numeric_limits<double>::infinity() : std::fabs(e);
}

namespace {

std::string arguments_text(const function_entry& f, long double x, long double y) {
  return f.arity == 2 ? "(" + describe(x) + ", " + describe(y) + ")" : describe(x);
}

// The largest error and where.
struct worst_case {
  // Starting below zero lets the first sample register even when its error is exactly 0.
  double error = -1;
  long double x = 0, y = 0;
  void add(double e, long double at_x, long double at_y) {
    // The strict comparison keeps the earliest argument among equal errors.
    if (e > error) error = e, x = at_x, y = at_y;
  }
};

}  // namespace

void expect_within_tolerance(const char* stem, int arity, const regime& r, const real_function& ours,
                             const exact_function& exact_value, const real_function& platform) {
  const int n = mpfr_samples(r.test_samples);
  worst_case mine, theirs;
  kestle_catalogue::for_each_sample(stem, arity, r, kestle_catalogue::report_seed, 0, static_cast<std::uint64_t>(n),
                                    [&](const kestle_catalogue::sample& s) {
                                      // The exact value is computed once per sample and shared by
                                      // both measurements.
                                      const exact v = exact_value(s.x, s.y);
                                      mine.add(error_in(r, ours(s.x, s.y), v), s.x, s.y);
                                      if (platform) theirs.add(error_in(r, platform(s.x, s.y), v), s.x, s.y);
                                    });
  // Only the worst argument is reported, so one failure message stands for the whole regime.
  const std::string where = arity == 2 ? "(" + describe(mine.x) + ", " + describe(mine.y) + ")" : describe(mine.x);
  EXPECT_LE(mine.error, r.tolerance) << stem << " " << r.name << ": largest error " << mine.error << " at " << where
                                     << " over " << n << " arguments";
  // No newline yet, as the platform's figure may follow on the same line. That figure is printed
  // but never asserted.
  std::printf("[ accuracy ] %-6s %-52s %s %.4g at %s", stem, r.name, r.absolute ? "absolute" : "ulps", mine.error,
              where.c_str());
  if (platform) std::printf("; platform %.4g", theirs.error);
  std::printf("\n");
}

void expect_regime_within_tolerance(const function_entry& f, const regime& r) {
  // A failed ASSERT returns from this function, so no sweep runs for an entry without an oracle.
  ASSERT_NE(f.exact, kestle_catalogue::oracle::none) << f.stem;
  expect_within_tolerance(
      f.stem, f.arity, r, [&](long double x, long double y) { return kestle_catalogue::real_of(f.call(x, y)); },
      [&](long double x, long double y) { return exact_of(f.exact, x, y); }, f.platform);
}

void expect_regression_inputs_within_tolerance(const function_entry& f) {
  const std::string path = std::string(KESTLE_TEST_DATA_DIR) + "/" + f.stem + ".txt";
  const auto inputs = kestle_catalogue::read_regression_inputs(path, f.arity);
  // An empty list would otherwise pass without checking anything.
  EXPECT_FALSE(inputs.empty()) << path;
  worst_case ours;
  for (const kestle_catalogue::regression_input& in : inputs) {
    // The tolerance belongs to the regime, so an input outside all of them cannot be judged; it
    // fails and the loop goes on to the rest.
    const regime* r = kestle_catalogue::regime_of(f, in.x, in.y);
    if (!r) {
      ADD_FAILURE() << f.stem << arguments_text(f, in.x, in.y) << " lies in no regime";
      continue;
    }
    const double e = error_in(*r, kestle_catalogue::real_of(f.call(in.x, in.y)), exact_of(f.exact, in.x, in.y));
    EXPECT_LE(e, r->tolerance) << f.stem << arguments_text(f, in.x, in.y) << " in " << r->name;
    // Absolute errors are on another scale and stay out of a maximum that is printed in ulps.
    if (!r->absolute) ours.add(e, in.x, in.y);
  }
  std::printf("[ accuracy ] %-6s %zu regression inputs, largest error %.4g ulps at %s\n", f.stem, inputs.size(),
              ours.error, arguments_text(f, ours.x, ours.y).c_str());
}

}  // namespace kestle_test
