// The regression-input files, tests/data/<stem>.txt: one hex float (%La) per
// line, '#' starting a comment; the files of two-argument functions hold
// pairs, x on one line and y on the next. Read by the tests, the accuracy
// tool (which appends to them) and the fuzz corpus generator.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace kestle_catalogue {

// The values of the file in order; a missing file gives none.
inline std::vector<long double> read_regression_values(const std::string& path) {
  std::vector<long double> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const auto hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) continue;
    out.push_back(std::strtold(line.c_str() + first, nullptr));
  }
  return out;
}

// One input: y is 0 for a unary function.
struct regression_input {
  long double x, y;
};

// The inputs of a file for a function of the given arity (a trailing
// unpaired value of a pair file is dropped).
inline std::vector<regression_input> read_regression_inputs(const std::string& path, int arity) {
  const std::vector<long double> values = read_regression_values(path);
  std::vector<regression_input> out;
  const std::size_t step = arity == 2 ? 2 : 1;
  for (std::size_t i = 0; i + step <= values.size(); i += step) {
    out.push_back({values[i], step == 2 ? values[i + 1] : 0.0L});
  }
  return out;
}

}  // namespace kestle_catalogue
