// asinh, acosh and atanh: special values and reports, the branch limits,
// oddness, accuracy against MPFR per branch.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "orv_kestle_math_c99l.h"
#include "fixtures/fp_test.hpp"
#include "support/mpfr_oracle.hpp"

using kestle_test::call_with_errno;
using kestle_test::describe;
using kestle_test::from_encoding;

namespace {

const long double one_minus_2_64 = 1 - 0x1p-64L;  // largest value below 1
const long double one_minus_2_63 = 1 - 0x1p-63L;

// Next to the poles the quotient form is finite and close: only +-1 exactly
// overflow. atanh(1 - 2^-63) is one half of log(2^64 - 1).
TEST(Atanh, ArgumentsNextToThePolesAreFinite) {
  for (long double x : {one_minus_2_64, -one_minus_2_64, one_minus_2_63, -one_minus_2_63}) {
    SCOPED_TRACE(describe(x));
    const auto got = call_with_errno([&] { return orv_kestle_atanhl(x); });
    EXPECT_TRUE(std::isfinite(got.value)) << describe(got.value);
    EXPECT_EQ(got.err, 0);
    EXPECT_LE(std::fabs(kestle_test::ulp_error(got.value, kestle_test::exact_of(mpfr_atanh, x))), 1.0)
        << describe(got.value);
  }
}

}  // namespace
