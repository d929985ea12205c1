// nextafter and nexttoward: the listed steps, the denormal range under each
// MXCSR setting, the scaled range, the ends of the range, NaNs, and the step
// against the successor in the 80-bit encoding order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <xmmintrin.h>

#include "math/next.hpp"
#include "orv_kestle_math_c99l.h"
#include "fixtures/fp_test.hpp"

using kestle_test::call_with_errno;
using kestle_test::describe;
using kestle_test::from_encoding;
using kestle_test::sign_exponent_of;
using kestle_test::significand_of;

namespace {

using kestle_test::inf;
using kestle_test::library_nan;
const long double negative_nan = from_encoding(0xFFFF, 0xC000000000000001ull);
const long double max_finite = kestle_test::max_ld;
using kestle_test::max_denormal;
using kestle_test::min_denormal;
using kestle_test::min_normal;

constexpr unsigned flush_to_zero = 1u << 15;
constexpr unsigned denormals_are_zero = 1u << 6;

// Sets the FTZ and DAZ bits of MXCSR to `bits` for its lifetime and restores
// the whole register afterwards.
class scoped_mxcsr {
 public:
  explicit scoped_mxcsr(unsigned bits) : saved_(_mm_getcsr()) {
    _mm_setcsr((saved_ & ~(flush_to_zero | denormals_are_zero)) | bits);
  }
  ~scoped_mxcsr() { _mm_setcsr(saved_); }
  scoped_mxcsr(const scoped_mxcsr&) = delete;
  scoped_mxcsr& operator=(const scoped_mxcsr&) = delete;

 private:
  unsigned saved_;
};

using binary = long double (*)(long double, long double) noexcept;

struct exported {
  const char* name;
  binary f;
};
const exported both[] = {{"nextafterl", orv_kestle_nextafterl}, {"nexttowardl", orv_kestle_nexttowardl}};

using row = kestle_test::special_pair;

// Both functions on every row.
template <std::size_t N>
void check_rows(const row (&rows)[N]) {
  for (const exported& e : both) kestle_test::expect_special_values(e.name, e.f, rows);
}

TEST(NextAfter, StepsAroundOneAndPowersOfTwo) {
  const row rows[] = {
      {1.0L, 2.0L, 1 + 0x1p-63L, 0},
      {1.0L, 0.0L, 1 - 0x1p-64L, 0},   // the binade below 1 is twice as dense
      {-1.0L, 0.0L, -1 + 0x1p-64L, 0},
      {-1.0L, -2.0L, -1 - 0x1p-63L, 0},
      {1 - 0x1p-64L, 2.0L, 1.0L, 0},   // carries into the exponent
      {-1 + 0x1p-64L, -2.0L, -1.0L, 0},
      {1.5L, inf, 1.5L + 0x1p-63L, 0},
      {1.5L, -inf, 1.5L - 0x1p-63L, 0},
      {0x1p+100L, 0.0L, 0x1p+100L - 0x1p+36L, 0},
      {-0x1p-100L, 0.0L, -0x1p-100L + 0x1p-164L, 0},
      {3.0L, 3.0L, 3.0L, 0},
  };
  check_rows(rows);
}

TEST(NextAfter, EqualArgumentsReturnTheFirst) {
  const row rows[] = {
      {+0.0L, -0.0L, +0.0L, 0}, {-0.0L, +0.0L, -0.0L, 0},           {inf, inf, inf, 0},
      {-inf, -inf, -inf, 0},    {max_finite, max_finite, max_finite, 0}, {min_denormal, min_denormal, min_denormal, 0},
      {-min_normal, -min_normal, -min_normal, 0},
  };
  check_rows(rows);
}

// The direction against targets that differ from x only in the significand,
// only in the exponent or in the sign, on both sides of zero; and against
// targets (a denormal, a signalling NaN) that the x87 compares with a flag.
TEST(NextAfter, DirectionTowardsNearbyTargets) {
  const long double u = 0x1p-63L;  // the spacing in [1, 2)
  const long double signalling_nan = from_encoding(0x7FFF, 0xA000000000000000ull);
  const row rows[] = {
      {1.5L, 1.25L, 1.5L - u, 0},
      {1.25L, 1.5L, 1.25L + u, 0},
      {-1.5L, -1.25L, -1.5L + u, 0},
      {-1.25L, -1.5L, -1.25L - u, 0},
      {1.5L, 1.5L + u, 1.5L + u, 0},
      {-1.5L, -1.5L - u, -1.5L - u, 0},
      {1.5L, 3.0L, 1.5L + u, 0},
      {3.0L, 1.5L, 3.0L - 2 * u, 0},
      {-3.0L, -1.5L, -3.0L + 2 * u, 0},
      {1.0L, -1.0L, 1.0L - u / 2, 0},
      {-1.0L, 1.0L, -1.0L + u / 2, 0},
      {-0.0L, 0x1p-100L, min_denormal, 0},
      {inf, max_finite, max_finite, 0},
      {1.0L, min_denormal, 1.0L - u / 2, 0},
      {-1.0L, -min_denormal, -1.0L + u / 2, 0},
      {1.0L, signalling_nan, library_nan, EDOM},
  };
  scoped_mxcsr clear(0);
  check_rows(rows);
}

// Zeros, denormals and the smallest normal value with FTZ and DAZ clear:
// every result here is exact, and none is reported.
TEST(NextAfter, DenormalRangeWithoutFlushing) {
  scoped_mxcsr clear(0);
  const row rows[] = {
      {+0.0L, 1.0L, min_denormal, 0},
      {-0.0L, 1.0L, min_denormal, 0},
      {+0.0L, -1.0L, -min_denormal, 0},
      {-0.0L, -1.0L, -min_denormal, 0},
      {min_denormal, -1.0L, +0.0L, 0},
      {-min_denormal, 1.0L, +0.0L, 0},  // -d + d rounds to +0
      {min_denormal, 1.0L, 2 * min_denormal, 0},
      {3 * min_denormal, 0.0L, 2 * min_denormal, 0},
      {max_denormal, inf, min_normal, 0},
      {-max_denormal, -inf, -min_normal, 0},
      {max_denormal, 0.0L, max_denormal - min_denormal, 0},
      {min_normal, 0.0L, max_denormal, 0},  // step 2^-16446 is below the smallest denormal
      {-min_normal, 0.0L, -max_denormal, 0},
      {min_normal, 1.0L, min_normal + min_denormal, 0},
      {-min_normal, -1.0L, -min_normal - min_denormal, 0},
  };
  check_rows(rows);
}

// With either flushing bit set the smallest step is the smallest normal value.
// x87 arithmetic itself is unaffected, so ordinary steps do not change.
TEST(NextAfter, DenormalRangeWithFlushing) {
  const unsigned settings[] = {flush_to_zero, denormals_are_zero, flush_to_zero | denormals_are_zero};
  for (unsigned bits : settings) {
    SCOPED_TRACE("MXCSR bits " + std::to_string(bits));
    scoped_mxcsr set(bits);
    const row rows[] = {
        {+0.0L, 1.0L, min_normal, 0},
        {-0.0L, 1.0L, min_normal, 0},
        {+0.0L, -1.0L, -min_normal, 0},
        {-0.0L, -1.0L, -min_normal, 0},
        {min_normal, 0.0L, +0.0L, 0},
        {-min_normal, 0.0L, +0.0L, 0},
        {min_normal, 1.0L, min_normal + min_denormal, 0},  // a normal step: unchanged
        {1.0L, 2.0L, 1 + 0x1p-63L, 0},
        // A denormal stepped towards zero: the step is larger than the value,
        // and the result is +0, not a value across zero.
        {min_denormal, 0.0L, +0.0L, 0},
        {min_denormal, -1.0L, +0.0L, 0},
        {-min_denormal, 1.0L, +0.0L, 0},
        {min_normal - min_denormal, 0.0L, +0.0L, 0},
        {-(min_normal - min_denormal), 0.0L, +0.0L, 0},
        // Away from zero the step stays the smallest normal value.
        {min_denormal, 1.0L, min_normal + min_denormal, 0},
        {-min_denormal, -1.0L, -(min_normal + min_denormal), 0},
    };
    check_rows(rows);
  }
}

TEST(NextAfter, MxcsrIsReadOnEveryCall) {
  {
    scoped_mxcsr set(flush_to_zero);
    EXPECT_SAME_BITS(orv_kestle_nextafterl(0.0L, 1.0L), min_normal);
  }
  {
    scoped_mxcsr clear(0);
    EXPECT_SAME_BITS(orv_kestle_nextafterl(0.0L, 1.0L), min_denormal);
  }
  {
    scoped_mxcsr set(denormals_are_zero);
    EXPECT_SAME_BITS(orv_kestle_nexttowardl(0.0L, -1.0L), -min_normal);
  }
}

// Normal values below 2^-16317, which the arithmetic steps would take on a
// copy scaled by 2^128, are stepped on the encoding like every other normal
// value: the adjacent encoding, also across 2^-16317 both ways and down to
// the smallest normal value.
TEST(NextAfter, ScaledRange) {
  const long double shift = 0x1p-16317L;
  const long double below_shift = from_encoding(0x0041, 0xFFFFFFFFFFFFFFFFull);  // shift - 2^-16381
  const row rows[] = {
      {0x1p-16330L, 1.0L, 0x1p-16330L + 0x1p-16393L, 0},
      {0x1p-16330L, 0.0L, 0x1p-16330L - 0x1p-16394L, 0},
      {-0x1p-16330L, 0.0L, -0x1p-16330L + 0x1p-16394L, 0},
      {-0x1p-16330L, -1.0L, -0x1p-16330L - 0x1p-16393L, 0},
      {0x1.8p-16350L, 1.0L, 0x1.8p-16350L + 0x1p-16413L, 0},
      {below_shift, 1.0L, shift, 0},  // leaves the scaled range upwards
      {shift, 0.0L, below_shift, 0},  // enters it from above (itself unscaled)
      {-below_shift, -1.0L, -shift, 0},
      {2 * min_normal, 0.0L, 2 * min_normal - min_denormal, 0},
      {min_normal + min_denormal, 0.0L, min_normal, 0},
      {-min_normal - min_denormal, 0.0L, -min_normal, 0},
  };
  check_rows(rows);
}

TEST(NextAfter, EndsOfTheRange) {
  const long double top_power = 0x1p+16383L;
  const row rows[] = {
      {max_finite, inf, inf, ERANGE},
      {-max_finite, -inf, -inf, ERANGE},
      {max_finite, 0.0L, max_finite - 0x1p+16320L, 0},
      {-max_finite, 0.0L, -max_finite + 0x1p+16320L, 0},
      {max_finite - 0x1p+16320L, inf, max_finite, 0},
      {top_power, 0.0L, top_power - 0x1p+16319L, 0},
      {top_power, inf, top_power + 0x1p+16320L, 0},
      {inf, 0.0L, max_finite, 0},
      {-inf, 0.0L, -max_finite, 0},
      {inf, -inf, max_finite, 0},
      {-inf, inf, -max_finite, 0},
  };
  check_rows(rows);
}

// A NaN on either side is a domain error: a NaN direction has no meaning, so
// no step is taken towards it.
TEST(NextAfter, NanIsADomainError) {
  const row rows[] = {
      {library_nan, 1.0L, library_nan, EDOM},   {negative_nan, 1.0L, library_nan, EDOM},
      {library_nan, inf, library_nan, EDOM},    {library_nan, library_nan, library_nan, EDOM},
      {1.0L, library_nan, library_nan, EDOM},   {1.0L, negative_nan, library_nan, EDOM},
      {0.0L, library_nan, library_nan, EDOM},   {min_denormal, library_nan, library_nan, EDOM},
      {inf, library_nan, library_nan, EDOM},    {-inf, library_nan, library_nan, EDOM},
      {max_finite, library_nan, library_nan, EDOM},
  };
  check_rows(rows);
}

TEST(NextAfter, ASuccessfulCallLeavesAnEarlierReport) {
  errno = EDOM;
  orv_kestle_nextafterl(min_normal, 0.0L);
  orv_kestle_nexttowardl(1.0L, 2.0L);
  EXPECT_EQ(errno, EDOM);
  errno = ERANGE;
  orv_kestle_nextafterl(min_denormal, -1.0L);
  EXPECT_EQ(errno, ERANGE);
}

// ---- The step against the encoding order --------------------------------

using bits = orv_kestle::math::fp::x87_bits;

struct encoding {
  std::uint16_t se;
  std::uint64_t sig;
};

encoding encoding_of(long double x) { return {sign_exponent_of(x), significand_of(x)}; }

// The successor of a nonzero finite x towards +inf in the encoding order:
// |x| as the 78-bit integer exponent:fraction, plus one for x > 0 and minus
// one for x < 0, borrowing or carrying across the exponent; the explicit
// integer bit is set exactly when the exponent is nonzero.
long double successor_by_encoding(long double x) {
  const bits b = orv_kestle::math::fp::to_bits(x);
  const bool negative = b.sign();
  unsigned exponent = b.exponent();
  std::uint64_t fraction = b.fraction();
  constexpr std::uint64_t all_ones = ~bits::integer_bit_mask;
  if (!negative) {
    if (fraction == all_ones) {
      fraction = 0;
      ++exponent;  // the largest finite value carries into the infinity encoding
    } else {
      ++fraction;
    }
  } else {
    if (exponent == 0 && fraction == 1) return +0.0L;  // -d + d is +0, not -0
    if (fraction == 0) {
      fraction = all_ones;
      --exponent;
    } else {
      --fraction;
    }
  }
  const std::uint64_t integer_bit = exponent != 0 ? bits::integer_bit_mask : 0;
  return from_encoding(static_cast<std::uint16_t>((negative ? bits::sign_mask : 0) | exponent), integer_bit | fraction);
}

// A random nonzero finite value from every binade with equal weight, with
// extra weight on the denormals, the scaled range, and fractions at the ends
// of their binade (where steps carry or borrow across the exponent).
long double random_finite(kestle_test::sampler& s) {
  for (;;) {
    const std::uint64_t r = s.bits();
    unsigned exponent;
    switch (r & 7) {
      case 0: exponent = 0; break;
      case 1: exponent = 1 + static_cast<unsigned>((r >> 3) % 70); break;  // up to just above 2^-16317
      default: exponent = static_cast<unsigned>((r >> 3) % bits::max_exponent); break;
    }
    std::uint64_t fraction = s.bits() & ~bits::integer_bit_mask;
    switch ((r >> 20) & 7) {
      case 0: fraction = 0; break;
      case 1: fraction = ~bits::integer_bit_mask; break;
      case 2: fraction &= 0xFull; break;
      default: break;
    }
    if (exponent == 0 && fraction == 0) continue;
    const std::uint64_t integer_bit = exponent != 0 ? bits::integer_bit_mask : 0;
    const std::uint16_t sign = (r >> 40) & 1 ? bits::sign_mask : 0;
    return from_encoding(static_cast<std::uint16_t>(sign | exponent), integer_bit | fraction);
  }
}

TEST(NextAfter, StepIsTheSuccessorInTheEncodingOrder) {
  scoped_mxcsr clear(0);
  kestle_test::sampler s(0x6e657874u);
  int checked = 0, platform_value_differs = 0, platform_zero_sign_differs = 0, platform_errno_differs = 0;
  for (int i = 0; i < 400000; ++i) {
    const long double x = random_finite(s);
    const auto up = call_with_errno([&] { return orv_kestle_nextafterl(x, inf); });
    ASSERT_SAME_BITS(up.value, successor_by_encoding(x)) << "x = " << describe(x);
    ASSERT_STREQ(kestle_test::errno_name(up.err), kestle_test::errno_name(x == max_finite ? ERANGE : 0))
        << "x = " << describe(x);

    const auto back = call_with_errno([&] { return orv_kestle_nextafterl(up.value, -inf); });
    ASSERT_SAME_BITS(back.value, x) << "x = " << describe(x);
    ASSERT_EQ(back.err, 0) << "x = " << describe(x);
    ++checked;

    // The platform's nextafterl as a peer, for the report only.
    const auto theirs = call_with_errno([&] { return ::nextafterl(x, inf); });
    const encoding a = encoding_of(theirs.value), b = encoding_of(up.value);
    if (a.se != b.se || a.sig != b.sig) {
      if (theirs.value == 0 && up.value == 0) ++platform_zero_sign_differs;
      else ++platform_value_differs;
    }
    if (theirs.err != up.err) ++platform_errno_differs;
  }
  std::printf("[ encoding ] %d values stepped up and back; platform nextafterl differs in %d values, "
              "in the sign of %d zero results, in %d errno settings\n",
              checked, platform_value_differs, platform_zero_sign_differs, platform_errno_differs);
}

TEST(NextToward, SameResultAndErrnoAsNextAfter) {
  kestle_test::sampler s(0x746f7761u);
  const long double specials[] = {0.0L,        -0.0L,       inf,          -inf,        library_nan,
                                  max_finite,  -max_finite, min_normal,   -min_normal, min_denormal,
                                  -min_denormal, 1.0L,      -1.0L,        0x1p-16317L, -0x1p-16330L};
  auto pick = [&]() {
    const std::uint64_t r = s.bits();
    return r % 3 == 0 ? specials[(r >> 8) % std::size(specials)] : random_finite(s);
  };
  for (unsigned bits : {0u, flush_to_zero}) {
    scoped_mxcsr set(bits);
    for (int i = 0; i < 50000; ++i) {
      const long double x = pick(), y = pick();
      const auto a = call_with_errno([&] { return orv_kestle_nextafterl(x, y); });
      const auto t = call_with_errno([&] { return orv_kestle_nexttowardl(x, y); });
      ASSERT_SAME_BITS(t.value, a.value) << describe(x) << ", " << describe(y);
      ASSERT_EQ(t.err, a.err) << describe(x) << ", " << describe(y);
    }
  }
}

// ---- Internals ------------------------------------------------------------

TEST(NextInternals, OneTimeValuesHoldTheirEncodingsAndKeepErrno) {
  namespace d = orv_kestle::math::detail;
  // Each test runs in a process of its own, and nothing else in this program
  // reaches these header copies, so the first calls here do the filling.
  using orv_kestle::math::tools::runtime_table;
  ASSERT_FALSE(runtime_table<d::min_shift_source>::filled());
  ASSERT_FALSE(runtime_table<d::smallest_value_source>::filled());
  errno = EDOM;
  const long double val = d::get_min_shift_value();
  scoped_mxcsr clear(0);
  const long double m = d::get_smallest_value();
  EXPECT_EQ(errno, EDOM);
  EXPECT_TRUE(runtime_table<d::min_shift_source>::filled());
  EXPECT_TRUE(runtime_table<d::smallest_value_source>::filled());
  EXPECT_EQ(sign_exponent_of(val), 66u);
  EXPECT_EQ(significand_of(val), 0x8000000000000000ull);
  EXPECT_EQ(sign_exponent_of(m), 0u);
  EXPECT_EQ(significand_of(m), 1u);
}

// The cores' own reports. Through the exports a NaN never reaches them and
// +inf never steps up (nor -inf down), so these rows are seen only here.
TEST(NextInternals, CoreReports) {
  namespace d = orv_kestle::math::detail;
  const orv_kestle::math::policies::c99_policy_no_promotion pol;
  struct core_row {
    const char* name;
    long double (*f)(const long double&, const orv_kestle::math::policies::c99_policy_no_promotion&);
    long double x, expected;
    int err;
  };
  const auto next = d::float_next_imp<long double, orv_kestle::math::policies::c99_policy_no_promotion>;
  const auto prior = d::float_prior_imp<long double, orv_kestle::math::policies::c99_policy_no_promotion>;
  const core_row rows[] = {
      {"float_next", next, library_nan, library_nan, EDOM},  {"float_next", next, inf, library_nan, EDOM},
      {"float_next", next, -inf, -max_finite, 0},            {"float_next", next, max_finite, inf, ERANGE},
      {"float_prior", prior, library_nan, library_nan, EDOM}, {"float_prior", prior, -inf, library_nan, EDOM},
      {"float_prior", prior, inf, max_finite, 0},            {"float_prior", prior, -max_finite, -inf, ERANGE},
  };
  for (const core_row& r : rows) {
    SCOPED_TRACE(std::string(r.name) + "(" + describe(r.x) + ")");
    const auto got = call_with_errno([&] { return r.f(r.x, pol); });
    EXPECT_SAME_BITS(got.value, r.expected);
    EXPECT_STREQ(kestle_test::errno_name(got.err), kestle_test::errno_name(r.err));
  }
}

}  // namespace
