// The split form of the coefficient tables: every pair of doubles sums to its
// long double exactly and raises nothing, a polynomial read through the pairs
// gives the bits it gives through the 80-bit values, and filling a table
// raises no flag in the call that fills it.
#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "math/erf.hpp"
#include "math/expm1_log1p.hpp"
#include "math/gamma.hpp"
#include "math/runtime_table.hpp"
#include "math/tools.hpp"

namespace math = orv_kestle::math;
namespace tools = orv_kestle::math::tools;

namespace {

bool same_bits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

// Every split table the library reads, and the polynomial of each at a few
// arguments of both signs and several sizes.
template <class Source>
void check_split(const char* name) {
  SCOPED_TRACE(name);
  using table = tools::runtime_table<Source>;
  const auto& values = table::get();
  const auto& pairs = table::split();
  for (std::size_t i = 0; i < table::size; ++i) {
    SCOPED_TRACE("index " + std::to_string(i));
    const double lo = pairs[i].lo;
    EXPECT_TRUE(lo == 0 || std::fabs(lo) >= DBL_MIN) << "the rest is a denormal double";
    std::feclearexcept(FE_ALL_EXCEPT);
    const long double sum = tools::load_coefficient(pairs[i]);
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0) << "the sum raised a flag";
    EXPECT_TRUE(same_bits(sum, values[i])) << "hi + lo is not the value";
  }
  for (long double x : {0.0L, 1e-12L, -0.3L, 0.49L, 1.75L, -2.5L, 7.0L}) {
    EXPECT_TRUE(same_bits(tools::evaluate_polynomial(pairs, x), tools::evaluate_polynomial(values, x))) << x;
  }
}

TEST(RuntimeTable, EverySplitTableRebuildsItsValues) {
  check_split<math::detail::expm1_n>("expm1_n");
  check_split<math::detail::expm1_d>("expm1_d");
  check_split<math::detail::erf_p0>("erf_p0");
  check_split<math::detail::erf_q0>("erf_q0");
  check_split<math::detail::erf_p1>("erf_p1");
  check_split<math::detail::erf_q1>("erf_q1");
  check_split<math::detail::erf_p2>("erf_p2");
  check_split<math::detail::erf_q2>("erf_q2");
  check_split<math::detail::erf_p3>("erf_p3");
  check_split<math::detail::erf_q3>("erf_q3");
  check_split<math::detail::erf_p4>("erf_p4");
  check_split<math::detail::erf_q4>("erf_q4");
  check_split<math::detail::lgamma_small_a_p>("lgamma_small_a_p");
  check_split<math::detail::lgamma_small_a_q>("lgamma_small_a_q");
  check_split<math::detail::lgamma_small_b_p>("lgamma_small_b_p");
  check_split<math::detail::lgamma_small_b_q>("lgamma_small_b_q");
  check_split<math::detail::lgamma_small_c_p>("lgamma_small_c_p");
  check_split<math::detail::lgamma_small_c_q>("lgamma_small_c_q");
}

// Values that no double holds, so a split made at run time would raise
// inexact; no other test fills this table.
struct inexact_in_double {
  static constexpr long double values[3] = {0.1L, -1.0L / 3, 0x1.fffffffffffffffep-3L};
};

TEST(RuntimeTable, FillingASplitTableRaisesNoFlag) {
  using table = tools::runtime_table<inexact_in_double>;
  ASSERT_FALSE(table::filled());
  std::feclearexcept(FE_ALL_EXCEPT);
  const auto& pairs = table::split();
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
  EXPECT_NE(pairs[0].lo, 0.0);  // the values do need their rest
  EXPECT_TRUE(same_bits(tools::load_coefficient(pairs[2]), inexact_in_double::values[2]));
}

}  // namespace
