// Exact results at the limits between branches: the argument on each side of
// every comparison that picks a form, and at the limit itself, with the bits
// and the errno each gives (tests/fixtures/branch_limit_rows.hpp). A change
// of branch at a limit moves a result by a few ulps at most, which no MPFR
// tolerance sees; these rows see one ulp. test_branch_limits_mpfr.cpp holds
// each expected value to the function's MPFR tolerance.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "fixtures/branch_limit_rows.hpp"
#include "fixtures/fp_test.hpp"
#include "support/catalogue.hpp"

namespace {

using kestle_catalogue::function_entry;
using kestle_test::branch_limits::limit;
using kestle_test::branch_limits::rows;
using kestle_test::describe;

std::string where(const limit& r, const function_entry& f) {
  std::string s = std::string(r.fn) + "(" + describe(r.x.value());
  if (f.arity == 2) s += ", " + describe(r.y.value());
  return s + ")";
}

// Each call through the catalogue's entry: an integer result (lroundl,
// llroundl) is compared with the row's significand field.
TEST(BranchLimits, EveryRowGivesItsBitsAndErrno) {
  for (const limit& r : rows) {
    const function_entry* f = kestle_catalogue::find(r.fn);
    ASSERT_NE(f, nullptr) << r.fn;
    SCOPED_TRACE(where(r, *f));
    errno = 0;
    const kestle_catalogue::result_bits got = f->call(r.x.value(), r.y.value());
    const int err = errno;
    if (f->kind == kestle_catalogue::result_kind::integer) {
      EXPECT_EQ(got.low, r.expected.significand);
    } else {
      EXPECT_SAME_BITS(kestle_catalogue::real_of(got), r.expected.value());
    }
    EXPECT_STREQ(kestle_test::errno_name(err), kestle_test::errno_name(r.err));
  }
}

}  // namespace
