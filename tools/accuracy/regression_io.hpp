// The accuracy tool's side of the regression files (tests/data/<stem>.txt):
// the worst arguments it finds are appended, those already listed skipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runner.hpp"

namespace accuracy {

struct regression_settings {
  std::string dir;   // where the files are
  std::string date;  // UTC, for the section's heading
  std::uint64_t seed, samples;
};

// Appends the worst arguments of the function's regression regimes not yet in
// dir/<stem>.txt, with a heading that says where they come from.
void append_regression_inputs(const regression_settings& settings, const measured_function& m,
                              const std::vector<regime_result>& results);

}  // namespace accuracy
