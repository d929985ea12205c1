// accuracy: every function of the library measured against MPFR, side by side
// with the platform's libm on the very same arguments.
//
//   accuracy [--samples N] [--seed S] [--threads T] [--functions f,g,...]
//            [--doc FILE] [--csv FILE] [--plot-points K] [--plot-dir DIR]
//            [--regression-dir DIR] [--command TEXT]
//
// For each function of the catalogue (support/catalogue.hpp) and each of its
// regimes (a branch range of its algorithm, a tail,
// the neighbourhood of a root, ...) it draws N arguments from a seeded
// generator, evaluates ours and the platform's function on each, and measures
// both against the exact value (MPFR at 256 bits) in units of the last place
// of the correctly rounded result (the ulp of a denormal result is 2^-16445).
//
// The arguments of a regime depend only on the seed, the function's name, the
// regime's name and the sample size, never on the number of threads: every
// chunk of samples has its own generator, seeded from those, and the chunks'
// statistics are merged in chunk order (the first of equal maxima wins).
//
// Standard output receives the tables (Markdown); progress and time estimates
// go to standard error. --doc writes the whole report, --csv a subsample of
// the errors for the plot script, --regression-dir appends the worst arguments
// found to DIR/<function>.txt (only those not already listed).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "regression_io.hpp"
#include "report.hpp"
#include "runner.hpp"

namespace {

struct options {
  std::uint64_t samples = 1000000;
  std::uint64_t seed = 20261220;
  unsigned threads = 0;
  std::set<std::string> only;
  std::string doc, csv, regression_dir, command, commit, plot_dir = "accuracy";
  std::uint64_t plot_points = 1500;
};

[[noreturn]] void usage(const char* message) {
  if (message) std::fprintf(stderr, "accuracy: %s\n", message);
  std::fprintf(stderr,
               "usage: accuracy [--samples N] [--seed S] [--threads T] [--functions f,g,...]\n"
               "                [--doc FILE] [--csv FILE] [--plot-points K] [--plot-dir DIR]\n"
               "                [--regression-dir DIR] [--command TEXT]\n"
               "                [--commit TEXT]\n"
               "  --samples N         arguments per regime (default 1000000)\n"
               "  --seed S            seed of the argument generators (default 20261220)\n"
               "  --threads T         worker threads (default: all processors)\n"
               "  --functions LIST    measure only these functions\n"
               "  --doc FILE          write the report (Markdown) to FILE\n"
               "  --csv FILE          write the errors of the first K arguments of each regime\n"
               "  --plot-points K     arguments per regime in the CSV (default 1500)\n"
               "  --plot-dir DIR      where the report links the plots, relative to it (default accuracy)\n"
               "  --regression-dir D  append the worst arguments to D/<function>.txt\n"
               "  --command TEXT      the command to quote in the report as reproducing it\n"
               "  --commit TEXT       the library's commit, stated in the report\n");
  std::exit(2);
}

std::uint64_t number(const char* text, const char* what) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(text, &end, 0);
  if (end == text || *end != '\0' || errno) {
    std::fprintf(stderr, "accuracy: bad %s '%s'\n", what, text);
    std::exit(2);
  }
  return v;
}

options parse(int argc, char** argv) {
  options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) usage(("missing value after " + a).c_str());
      return argv[++i];
    };
    if (a == "--samples") o.samples = number(value(), "sample size");
    else if (a == "--seed") o.seed = number(value(), "seed");
    else if (a == "--threads") o.threads = static_cast<unsigned>(number(value(), "thread count"));
    else if (a == "--plot-points") o.plot_points = number(value(), "plot point count");
    else if (a == "--doc") o.doc = value();
    else if (a == "--csv") o.csv = value();
    else if (a == "--plot-dir") o.plot_dir = value();
    else if (a == "--regression-dir") o.regression_dir = value();
    else if (a == "--command") o.command = value();
    else if (a == "--commit") o.commit = value();
    else if (a == "--functions") {
      std::stringstream list(value());
      std::string name;
      while (std::getline(list, name, ',')) o.only.insert(name);
    } else if (a == "--help" || a == "-h") usage(nullptr);
    else usage(("unknown option " + a).c_str());
  }
  if (o.samples == 0) usage("--samples must be positive");
  return o;
}

std::string utc_date() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  const options o = parse(argc, argv);

  std::vector<accuracy::measured_function> functions;
  for (accuracy::measured_function& m : accuracy::report_functions()) {
    if (o.only.empty() || o.only.count(m.entry->stem)) functions.push_back(std::move(m));
  }
  for (const std::string& name : o.only) {
    bool found = false;
    for (const accuracy::measured_function& m : functions) found = found || name == m.entry->stem;
    if (!found) usage(("unknown function " + name).c_str());
  }
  std::size_t regime_count = 0;
  for (const accuracy::measured_function& m : functions) regime_count += m.regimes.size();

  const accuracy::run_result run = accuracy::run(functions, {o.samples, o.seed, o.threads, o.plot_points});

  accuracy::report_settings report{o.samples, o.seed, o.plot_points, o.command, utc_date(), !o.csv.empty(),
                                   o.plot_dir, o.commit};
  if (report.command.empty()) {
    for (int i = 0; i < argc; ++i) report.command += (i ? " " : "") + std::string(argv[i]);
  }
  const std::string summary = accuracy::summary(functions, run);
  const std::string tables =
      accuracy::function_tables(functions, run, report, accuracy::measure_single_arguments(functions));
  std::fputs(summary.c_str(), stdout);
  std::fputs(tables.c_str(), stdout);
  std::fflush(stdout);

  if (!o.doc.empty()) {
    std::ofstream doc(o.doc);
    accuracy::write_document(doc, summary, tables, regime_count, run, report);
  }
  if (!o.csv.empty()) {
    std::ofstream csv(o.csv);
    accuracy::write_csv(csv, functions, run);
  }
  if (!o.regression_dir.empty()) {
    const accuracy::regression_settings regression{o.regression_dir, report.date, o.seed, o.samples};
    for (std::size_t fi = 0; fi < functions.size(); ++fi) {
      accuracy::append_regression_inputs(regression, functions[fi], run.results[fi]);
    }
  }
  std::fprintf(stderr, "accuracy: done in %s\n", accuracy::duration(run.seconds).c_str());
  return 0;
}
