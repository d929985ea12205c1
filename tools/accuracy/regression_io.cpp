#include "regression_io.hpp"

#include <cstdio>
#include <fstream>
#include <set>

#include "report.hpp"
#include "support/regression_file.hpp"

namespace accuracy {

namespace {

// The inputs a file lists, as "%La" text: one value, or "x\ny" for a pair.
std::string key_of(const function_entry& f, long double x, long double y) {
  return f.arity == 2 ? hex(x) + "\n" + hex(y) : hex(x);
}

std::set<std::string> listed_inputs(const std::string& path, const function_entry& f) {
  std::set<std::string> out;
  for (const auto& in : kestle_catalogue::read_regression_inputs(path, f.arity)) out.insert(key_of(f, in.x, in.y));
  return out;
}

}  // namespace

void append_regression_inputs(const regression_settings& settings, const measured_function& m,
                              const std::vector<regime_result>& results) {
  const function_entry& f = *m.entry;
  const std::string path = settings.dir + "/" + f.stem + ".txt";
  const std::set<std::string> listed = listed_inputs(path, f);
  std::vector<std::string> lines;
  std::set<std::string> added;
  auto consider = [&](const sample& s, const std::string& why) {
    const std::string key = key_of(f, s.x, s.y);
    if (listed.count(key) || added.count(key)) return;
    added.insert(key);
    lines.push_back(f.arity == 2 ? hex(s.x) + "  # " + why + "\n" + hex(s.y) : key + "  # " + why);
  };
  for (std::size_t i = 0; i < m.regimes.size(); ++i) {
    const regime& r = *m.regimes[i];
    const side_stats& s = results[i].ours;
    if (!r.regression) continue;
    // A correctly rounded worst case (error at most half an ulp) is no hard
    // case; near a root the largest error in ulps is merely the closest
    // argument, and the absolute error is the measure.
    if (s.max > 0.5 && !r.absolute) consider(s.worst, std::string(r.name) + ": " + ulps(s.max) + " ulp");
    if (r.absolute && s.max_abs > 0) consider(s.worst_abs, std::string(r.name) + ": absolute error " + sci(s.max_abs));
  }
  if (lines.empty()) return;
  std::ifstream probe(path);
  const bool exists = probe.good();
  probe.close();
  std::ofstream out(path, std::ios::app);
  if (!exists) {
    out << "# " << f.stem << ": regression inputs, one hex float per line"
        << (f.arity == 2 ? " (pairs: x on one line, y on the next)" : "") << "\n";
  }
  out << "\n# Worst arguments of tools/accuracy (" << settings.date << ", seed " << settings.seed << ", "
      << settings.samples << " arguments per regime), with our error\n";
  for (const std::string& l : lines) out << l << "\n";
  std::fprintf(stderr, "accuracy: %zu new regression input%s in %s\n", lines.size(), lines.size() == 1 ? "" : "s",
               path.c_str());
}

}  // namespace accuracy
