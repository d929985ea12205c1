// The accuracy tool's output: the tables (Markdown), the whole report around
// them, and the CSV of errors for the plot script; and the number formats
// they and the progress lines share.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "runner.hpp"

namespace accuracy {

std::string hex(long double x);  // %La
std::string argument_text(const function_entry& f, const sample& s);
std::string ulps(double v);         // "-" for none, "inf", 3 decimals
std::string sci(double v);          // 3 significant digits
std::string duration(double seconds);  // "1h02m" or "3m07s"

struct report_settings {
  std::uint64_t samples, seed, plot_points;
  std::string command;   // quoted as reproducing the report
  std::string date;      // UTC, YYYY-MM-DD
  bool plots = false;    // whether the report links the plots
  std::string plot_dir;  // where, relative to the report
  std::string commit;    // the library's commit (git describe), when given
};

// The summary table, one row per function, with notes on the regimes it
// leaves out and the functions not measured.
std::string summary(const std::vector<measured_function>& functions, const run_result& run);

// One table per function, and under it the function's single arguments.
std::string function_tables(const std::vector<measured_function>& functions, const run_result& run,
                            const report_settings& settings, const std::vector<single_result>& singles);

// The whole report: the summary, the settings and the method, then the
// functions' tables.
void write_document(std::ostream& out, const std::string& summary, const std::string& function_tables,
                    std::size_t regime_count, const run_result& run, const report_settings& settings);

// The errors of the first plot points of every regime.
void write_csv(std::ostream& out, const std::vector<measured_function>& functions, const run_result& run);

}  // namespace accuracy
