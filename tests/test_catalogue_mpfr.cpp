// The catalogue's literals that only MPFR can confirm.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/catalogue.hpp"
#include "fixtures/fp_test.hpp"
#include "support/mpfr_oracle.hpp"

namespace {

using kestle_catalogue::formed;
using kestle_catalogue::function_entry;
using kestle_catalogue::regime;

// The negative roots of ln |Gamma| are literals: each must still have a zero
// between it and one of its neighbours, and its neighbourhood must start at
// one ulp of it.
TEST(Catalogue, LgammaRootsBracketAZero) {
  const function_entry& f = *kestle_catalogue::find("lgamma");
  int roots = 0;
  for (const regime& r : f) {
    if (r.x != formed::root_plus_t || r.root >= 0) continue;
    SCOPED_TRACE(kestle_test::describe(r.root));
    ++roots;
    auto sign = [](long double x) { return mpfr_sgn(kestle_test::exact_of(kestle_test::mpfr_lgamma_abs, x).get()); };
    const int at = sign(r.root);
    EXPECT_NE(at, 0);
    EXPECT_TRUE(sign(kestle_test::up(r.root)) != at || sign(kestle_test::down(r.root)) != at);
    EXPECT_EQ(r.lo, std::fabs(r.root) * 0x1p-63L);
    // Clear of the poles on either side.
    EXPECT_LE(r.hi, (std::ceil(r.root) - r.root) / 2);
    EXPECT_LE(r.hi, (r.root - std::floor(r.root)) / 2);
  }
  EXPECT_EQ(roots, 6);
}

}  // namespace
