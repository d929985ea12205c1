// The measurement of the accuracy tool: every argument of every regime of the
// chosen functions, ours and the platform's against MPFR, on a pool of
// threads, with progress and time estimates on standard error.
#pragma once

#include <cstdint>
#include <vector>

#include "support/catalogue.hpp"
#include "support/sampling.hpp"

namespace accuracy {

using kestle_catalogue::function_entry;
using kestle_catalogue::regime;
using kestle_catalogue::sample;

// A function of the report and its reported regimes, in order.
struct measured_function {
  const function_entry* entry;
  std::vector<const regime*> regimes;
};

// The functions the report measures, in its order.
std::vector<measured_function> report_functions();

struct side_stats {
  double max = -1;  // largest |error| in ulps (inf counts)
  sample worst{};
  double sum = 0;  // of the finite |errors|
  std::uint64_t finite = 0, correct = 0, nonfinite = 0;
  double max_abs = -1;  // largest absolute error (regimes near roots)
  sample worst_abs{};
  void add(double err, bool is_correct, const sample& s, double abs_err);
  // Chunks are merged in order: the first of equal maxima wins.
  void merge(const side_stats& o);
};

struct plot_point {
  long double t;
  double ours, platform;
};

struct regime_result {
  side_stats ours, platform;
  std::vector<plot_point> points;  // of the first plot_points arguments
};

struct run_settings {
  std::uint64_t samples;
  std::uint64_t seed;
  unsigned threads;  // 0: all processors
  std::uint64_t plot_points;
};

struct run_result {
  std::vector<std::vector<regime_result>> results;  // [function][regime]
  unsigned threads;                                  // the threads used
  double seconds;                                    // of the measurement proper
};

run_result run(const std::vector<measured_function>& functions, const run_settings& settings);

// Single arguments the report measures beside the regimes: points that a
// regime's figure leaves out, or that its sampling would not single out. Each
// is evaluated once, ours and the platform's against MPFR.
struct single_argument {
  const char* stem;  // the function
  long double x;
  const char* where;  // what the point is, for the report
};
extern const single_argument single_arguments[];
extern const std::size_t single_argument_count;

struct single_result {
  const single_argument* point;
  long double ours, exact;         // exact: correctly rounded
  double ours_ulps, platform_ulps;  // signed errors
};

// The single arguments of the functions measured, in the list's order.
std::vector<single_result> measure_single_arguments(const std::vector<measured_function>& functions);

}  // namespace accuracy
