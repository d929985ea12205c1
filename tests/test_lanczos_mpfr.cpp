// The Lanczos sums: their limits, and both against the function they stand
// for, Gamma(z) e^zgh / zgh^(z - 0.5), computed by MPFR.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "math/lanczos.hpp"
#include "fixtures/fp_test.hpp"
#include "support/catalogue.hpp"
#include "support/mpfr_oracle.hpp"

namespace {

using orv_kestle::math::lanczos::lanczos17m64;
using kestle_test::describe;
using kestle_test::exact;

using kestle_test::inf;

// Gamma(z) e^zgh / zgh^(z - 0.5), times e^-g when scaled, with zgh formed
// exactly: exp(lngamma(z) + zgh - (z - 0.5) ln zgh). The sum in the exponent
// cancels down from about z ln z, so it carries that many more bits.
exact sum_oracle(long double z, bool scaled) {
  const mpfr_prec_t extra = static_cast<mpfr_prec_t>(std::log2(std::fabs(z * std::log(z)) + 2));
  mpfr_t zz, zgh, t, r;
  mpfr_inits2(kestle_test::oracle_precision + extra + 16, zz, zgh, t, r, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_ld(zz, z, MPFR_RNDN);
  mpfr_add_d(zgh, zz, lanczos17m64::g(), MPFR_RNDN);
  mpfr_sub_d(zgh, zgh, 0.5, MPFR_RNDN);
  mpfr_lngamma(r, zz, MPFR_RNDN);
  mpfr_add(r, r, zgh, MPFR_RNDN);
  mpfr_log(t, zgh, MPFR_RNDN);
  mpfr_sub_d(zz, zz, 0.5, MPFR_RNDN);
  mpfr_mul(t, t, zz, MPFR_RNDN);
  mpfr_sub(r, r, t, MPFR_RNDN);
  if (scaled) mpfr_sub_d(r, r, lanczos17m64::g(), MPFR_RNDN);
  mpfr_exp(r, r, MPFR_RNDN);
  exact out;
  mpfr_set(out.get(), r, MPFR_RNDN);
  mpfr_clears(zz, zgh, t, r, static_cast<mpfr_ptr>(nullptr));
  return out;
}

TEST(Lanczos, AtInfinityOnlyTheLeadingTermsRemain) {
  EXPECT_SAME_BITS(lanczos17m64::lanczos_sum(inf), 2.50662827463100050247e+0L);
  EXPECT_SAME_BITS(lanczos17m64::lanczos_sum_expG_scaled(inf), 1.22954140890943521281e-5L);
  EXPECT_TRUE(std::isnan(lanczos17m64::lanczos_sum(std::numeric_limits<long double>::quiet_NaN())));
}

TEST(Lanczos, GIsTheDoubleConstant) {
  EXPECT_EQ(lanczos17m64::g(), 0x1.8735065p+3);
}

// At 1 the direct order is used, just above 1 the reversed order in 1/z;
// both must give Gamma(1) e^(g + 0.5) / sqrt(g + 0.5) and agree with each other.
TEST(Lanczos, BothEvaluationOrdersMeetAtOne) {
  const long double above = std::nextafter(1.0L, 2.0L);
  for (bool scaled : {false, true}) {
    auto f = scaled ? lanczos17m64::lanczos_sum_expG_scaled<long double>
                    : lanczos17m64::lanczos_sum<long double>;
    const double at_one = kestle_test::ulp_error(f(1.0L), sum_oracle(1.0L, scaled));
    const double above_one = kestle_test::ulp_error(f(above), sum_oracle(above, scaled));
    std::printf("[ accuracy ] %s sum at 1: %g ulps, just above 1: %g ulps\n", scaled ? "scaled" : "plain",
                at_one, above_one);
    EXPECT_LE(std::fabs(at_one), 3.0) << (scaled ? "scaled" : "plain");
    EXPECT_LE(std::fabs(above_one), 3.0) << (scaled ? "scaled" : "plain");
    EXPECT_LE(std::fabs(f(1.0L) - f(above)), 4 * std::ldexp(f(1.0L), -63))
        << describe(f(1.0L)) << " vs " << describe(f(above));
  }
}

struct region {
  const char* name;
  long double lo, hi;
  double tolerance;  // ulps, plain and scaled sum
};

// The sums carry the whole relative accuracy of tgamma and of lgamma above
// 100: a wrong coefficient shows here first.
TEST(LanczosSweep, AccuracyOfBothSums) {
  const region regions[] = {
      {"(sqrt eps, 1]", kestle_catalogue::limits::root_eps, 1.0L, 3.5},
      {"(1, 20]", 1.0L, 20.0L, 5.5},
      {"(20, 1e4]", 20.0L, 1e4L, 3.9},
      {"(1e4, 1e300]", 1e4L, 1e300L, 2.25},
  };
  for (const region& r : regions) {
    kestle_test::sampler s(0x1a2c0500u + static_cast<unsigned>(r.lo));
    kestle_test::error_stats plain, scaled;
    for (int i = 0, n = kestle_test::mpfr_samples(4000); i < n; ++i) {
      const long double z = s.log_uniform(r.lo, r.hi);
      plain.add(kestle_test::ulp_error(lanczos17m64::lanczos_sum(z), sum_oracle(z, false)), z);
      scaled.add(kestle_test::ulp_error(lanczos17m64::lanczos_sum_expG_scaled(z), sum_oracle(z, true)), z);
    }
    EXPECT_LE(plain.max_abs, r.tolerance) << r.name << " plain: " << plain.report();
    EXPECT_LE(scaled.max_abs, r.tolerance) << r.name << " scaled: " << scaled.report();
    std::printf("[ accuracy ] lanczos_sum %-16s %s\n", r.name, plain.report().c_str());
    std::printf("[ accuracy ] expG_scaled %-16s %s\n", r.name, scaled.report().c_str());
  }
}

}  // namespace

namespace {
// The four-chain evaluation reads the denominator from a table of doubles:
// each entry must be the long double table's integer, exactly.
TEST(Lanczos, DenominatorAsDoubleHoldsTheSameIntegers) {
  const auto& exact = lanczos17m64::denominator();
  const auto& narrow = lanczos17m64::denominator_as_double();
  for (int k = 0; k < 17; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(static_cast<long double>(narrow[k]), exact[k]);
  }
}
}  // namespace
