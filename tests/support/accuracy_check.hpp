// The accuracy sweep and the regression check of every function the
// catalogue measures, against MPFR. The sweep draws the first arguments of
// each regime exactly as the accuracy report draws them (its default seed),
// so the report's maxima bound the sweep's; each regression input is held to
// the tolerance of the regime it lies in.
#pragma once

#include <functional>
#include <string>

#include "support/catalogue.hpp"
#include "support/mpfr_oracle.hpp"

namespace kestle_test {

using kestle_catalogue::function_entry;
using kestle_catalogue::regime;

// The catalogue's entry for a stem (erf, hypot, ...); a test failure and a
// throw where there is none.
const function_entry& catalogue_entry(const char* stem);

// The regime of the function that holds x (and y), or nullptr.
const regime* regime_of(const char* stem, long double x, long double y = 0);

// The regime's measure of got against the exact value: the absolute error
// near a root, the error in ulps elsewhere (NaN counts as infinite).
double error_in(const regime& r, long double got, const exact& v);

// The sweep of any function of one or two arguments (y is 0 for one) against
// its exact value: the first arguments of the regime as the accuracy report
// would draw them for a function named `stem`, within the regime's tolerance.
// The platform's peer, where given, is measured on the same arguments and
// printed.
using real_function = std::function<long double(long double x, long double y)>;
using exact_function = std::function<exact(long double x, long double y)>;
void expect_within_tolerance(const char* stem, int arity, const regime& r, const real_function& ours,
                             const exact_function& exact_value, const real_function& platform = nullptr);

// The first arguments of the regime (its test sample size, divided as
// mpfr_samples divides) within its tolerance; the
// platform's peer is measured on the same arguments and printed.
void expect_regime_within_tolerance(const function_entry& f, const regime& r);

// Every input of tests/data/<stem>.txt inside a regime and within its
// tolerance.
void expect_regression_inputs_within_tolerance(const function_entry& f);

}  // namespace kestle_test
