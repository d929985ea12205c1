// Accuracy against MPFR of every function the catalogue measures: one test
// per regime (the report's first arguments, to the regime's tolerance), and
// one per function for its regression inputs (tests/data/<stem>.txt, each to
// the tolerance of the regime it lies in). The special values, reports and
// branch roads of each family are in its own test file.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "fixtures/accuracy_check.hpp"
#include "support/catalogue.hpp"

namespace {

using kestle_catalogue::function_entry;
using kestle_catalogue::regime;

struct swept {
  const function_entry* f;
  const regime* r;
  std::size_t index;
};

// Test names and their printed parameters stay the same from run to run.
void PrintTo(const swept& s, std::ostream* os) { *os << s.f->stem << " regime " << s.index; }

struct measured {
  const function_entry* f;
};
void PrintTo(const measured& m, std::ostream* os) { *os << m.f->stem; }

std::vector<swept> swept_regimes() {
  std::vector<swept> out;
  for (const function_entry& f : kestle_catalogue::functions) {
    for (std::size_t i = 0; i < f.regime_count; ++i) {
      if (f.regimes[i].test_samples > 0) out.push_back({&f, &f.regimes[i], i});
    }
  }
  return out;
}

std::vector<measured> measured_functions() {
  std::vector<measured> out;
  for (const function_entry& f : kestle_catalogue::functions) {
    if (f.regime_count > 0) out.push_back({&f});
  }
  return out;
}

class Sweep : public ::testing::TestWithParam<swept> {};

TEST_P(Sweep, WithinTheRegimeTolerance) {
  kestle_test::expect_regime_within_tolerance(*GetParam().f, *GetParam().r);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, Sweep, ::testing::ValuesIn(swept_regimes()),
                         [](const ::testing::TestParamInfo<swept>& p) {
                           return std::string(p.param.f->stem) + "_" + std::to_string(p.param.index);
                         });

class RegressionInputs : public ::testing::TestWithParam<measured> {};

TEST_P(RegressionInputs, WithinTheirRegimeTolerance) {
  kestle_test::expect_regression_inputs_within_tolerance(*GetParam().f);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, RegressionInputs, ::testing::ValuesIn(measured_functions()),
                         [](const ::testing::TestParamInfo<measured>& p) {
                           return std::string(p.param.f->stem);
                         });

}  // namespace
