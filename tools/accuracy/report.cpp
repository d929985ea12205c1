/*
 * Turns the results of a finished run into text: Markdown tables, the complete report document and
 * a CSV of plot points. The summary and the per-function tables are built as strings, which main
 * prints and then passes to the document writer, so the console and the report carry the same
 * text. Results are matched to their functions and regimes by position alone: run.results[fi][ri]
 * belongs to functions[fi].regimes[ri], and both sides must keep the same order. The number
 * formatters are shared by the tables, and regression_io.cpp builds its keys and remarks with some
 * of them.
 */
#include "report.hpp"

#include <gnu/libc-version.h>
#include <mpfr.h>

#include <cmath>
#include <cstdio>
#include <sstream>

namespace accuracy {

// Without a precision, %La prints a binary long double exactly, so different values give different
// text. regression_io.cpp relies on this when it compares inputs as strings; +0 and -0 count as
// different inputs there.
std::string hex(long double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%La", x);
  return buf;
}

std::string argument_text(const function_entry& f, const sample& s) {
  if (f.arity == 2) return "(" + hex(s.x) + ", " + hex(s.y) + ")";
  return hex(s.x);
}

// A negative value means that nothing was measured, as with the -1 that summary starts from, and
// prints as "-". From 1e6 on the format changes to three significant digits: 0.50049 gives
// "0.500", 1234567 gives "1.23e+06".
std::string ulps(double v) {
  char buf[32];
  if (std::isinf(v)) return "inf";
  if (v < 0) return "-";
  std::snprintf(buf, sizeof buf, v < 1e6 ? "%.3f" : "%.3g", v);
  return buf;
}

std::string sci(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3g", v);
  return buf;
}

// Rounds to whole seconds first, then shows two units: 125 s gives "2m05s". From one hour on the
// seconds are dropped, so 3725 s gives "1h02m".
std::string duration(double seconds) {
  char buf[32];
  const long s = std::lround(seconds);
  if (s >= 3600) std::snprintf(buf, sizeof buf, "%ldh%02ldm", s / 3600, s / 60 % 60);
  else std::snprintf(buf, sizeof buf, "%ldm%02lds", s / 60, s % 60);
  return buf;
}

namespace {

// A table cell: '|' would end it.
std::string cell(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '|') out += '\\';
    out += c;
  }
  return out;
}

// An empty sample gives "0.00%" instead of a division by zero.
std::string share(std::uint64_t part, std::uint64_t whole) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f%%", whole ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0);
  return buf;
}

// The average covers the finite errors only, since s.sum is divided by s.finite; the non-finite
// ones are counted in parentheses after it. With no finite error there is no average, and the cell
// is just "-".
std::string mean(const side_stats& s) {
  if (s.finite == 0) return "-";
  std::string m = ulps(s.sum / static_cast<double>(s.finite));
  if (s.nonfinite) m += " (" + std::to_string(s.nonfinite) + " non-finite)";
  return m;
}

// The sign is printed for positive errors too. The magnitude picks the format, so that large
// negative errors also turn to the short form: -2500000 gives "-2.5e+06".
std::string signed_ulps(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, std::fabs(v) < 1e6 ? "%+.3f" : "%+.3g", v);
  return buf;
}

// Writes one function's section: heading, optional plot link, table of all regimes, then the parts
// that apply to this function only. `results` runs parallel to m.regimes, while `singles` holds
// the points of all functions and is filtered here.
void write_function_table(std::ostream& out, const measured_function& m, const std::vector<regime_result>& results,
                          const report_settings& settings, const std::vector<single_result>& singles) {
  const function_entry& f = *m.entry;
  out << "## " << f.stem << "\n\n";
  out << "Ours: `" << f.symbol << "`; platform: `" << f.platform_name << "`.\n\n";
  if (settings.plots) {
    out << "![" << f.stem << ": error in ulps](" << settings.plot_dir << "/" << f.stem << ".png)\n\n";
  }
  out << "| regime | max ulp ours | max ulp platform | mean ulp ours | mean ulp platform "
         "| correctly rounded ours | correctly rounded platform | worst argument ours | worst argument platform |\n";
  out << "|---|---:|---:|---:|---:|---:|---:|---|---|\n";
  for (std::size_t i = 0; i < m.regimes.size(); ++i) {
    const regime_result& r = results[i];
    // Both sides are evaluated on the same arguments, so our count is the denominator of both
    // shares.
    const std::uint64_t n = r.ours.finite + r.ours.nonfinite;
    out << "| " << cell(m.regimes[i]->name) << " | " << ulps(r.ours.max) << " | " << ulps(r.platform.max) << " | "
        << mean(r.ours) << " | " << mean(r.platform) << " | " << share(r.ours.correct, n) << " | "
        << share(r.platform.correct, n) << " | `" << argument_text(f, r.ours.worst) << "` | `"
        << argument_text(f, r.platform.worst) << "` |\n";
  }
  bool any_absolute = false;
  for (const regime* g : m.regimes) any_absolute = any_absolute || g->absolute;
  if (any_absolute) {
    out << "\nNear the roots the result is close to 0 and its ulp shrinks with it, so the error is also given "
           "in absolute terms:\n\n";
    out << "| regime | max absolute error ours | max absolute error platform | worst argument ours "
           "| worst argument platform |\n";
    out << "|---|---:|---:|---|---|\n";
    for (std::size_t i = 0; i < m.regimes.size(); ++i) {
      // Skipping inside the loop, instead of filtering the list beforehand, keeps i valid as an
      // index into `results`.
      if (!m.regimes[i]->absolute) continue;
      const regime_result& r = results[i];
      out << "| " << cell(m.regimes[i]->name) << " | " << sci(r.ours.max_abs) << " | " << sci(r.platform.max_abs)
          << " | `" << argument_text(f, r.ours.worst_abs) << "` | `" << argument_text(f, r.platform.worst_abs)
          << "` |\n";
    }
  }
  // An empty note prints nothing; the pointer itself is dereferenced and must not be null.
  if (*f.note) out << "\n" << f.note << "\n";
  bool any_single = false;
  for (const single_result& r : singles) {
    if (std::string(r.point->stem) != f.stem) continue;
    // The heading waits for the first matching point, so a function without single arguments gets
    // no empty table.
    if (!any_single) {
      out << "\nSingle arguments, measured once each and left out of the summary table (signed errors in "
             "ulps):\n\n| argument | where | ours | exact, rounded | error ours | error platform |\n"
             "|---|---|---:|---:|---:|---:|\n";
      any_single = true;
    }
    char x[64], ours[64], exact[64];
    // 21 significant digits are enough to identify an x87 long double with its 64-bit significand,
    // so results one ulp apart look different in the table.
    std::snprintf(x, sizeof x, "%.21Lg", r.point->x);
    std::snprintf(ours, sizeof ours, "%.21Lg", r.ours);
    std::snprintf(exact, sizeof exact, "%.21Lg", r.exact);
    out << "| " << x << " | " << cell(r.point->where) << " | " << ours << " | " << exact << " | "
        << signed_ulps(r.ours_ulps) << " | " << signed_ulps(r.platform_ulps) << " |\n";
  }
  out << "\n";
}

}  // namespace

// The headline leaves out the regimes whose measure is the absolute error and
// those of a documented flush to zero; their own tables show them. The share
// of correctly rounded results is over the same regimes, which all draw the
// same number of arguments.
std::string summary(const std::vector<measured_function>& functions, const run_result& run) {
  std::ostringstream out;
  out << "| function | max ulp ours | in regime | max ulp platform | in regime | correctly rounded ours "
         "| correctly rounded platform |\n|---|---:|---|---:|---|---:|---:|\n";
  std::vector<std::string> left_absolute, left_flushed;
  for (std::size_t fi = 0; fi < functions.size(); ++fi) {
    const measured_function& m = functions[fi];
    // -1 lies below every error magnitude, so the first regime that counts is taken even if its
    // maximum is 0. If no regime counts it stays -1, which ulps prints as "-".
    double ours = -1, platform = -1;
    std::size_t ours_at = 0, platform_at = 0;
    std::uint64_t correct_ours = 0, correct_platform = 0, n = 0;
    for (std::size_t ri = 0; ri < m.regimes.size(); ++ri) {
      // A regime that is both absolute and kept out of the headline is listed once, under the
      // absolute error.
      if (m.regimes[ri]->absolute || !m.regimes[ri]->headline) {
        (m.regimes[ri]->absolute ? left_absolute : left_flushed)
            .push_back(std::string(m.entry->stem) + " " + m.regimes[ri]->name);
        continue;
      }
      const regime_result& r = run.results[fi][ri];
      // The comma joins both assignments under the one condition. The strict comparison keeps the
      // first of equal maxima: 0.5, 0.7, 0.7 leaves ours_at at 1.
      if (r.ours.max > ours) ours = r.ours.max, ours_at = ri;
      if (r.platform.max > platform) platform = r.platform.max, platform_at = ri;
      correct_ours += r.ours.correct;
      correct_platform += r.platform.correct;
      n += r.ours.finite + r.ours.nonfinite;
    }
    // The link target has to match the "## stem" heading that write_function_table writes.
    out << "| [" << m.entry->stem << "](#" << m.entry->stem << ") | " << ulps(ours) << " | "
        << cell(m.regimes[ours_at]->name) << " | " << ulps(platform) << " | " << cell(m.regimes[platform_at]->name)
        << " | " << share(correct_ours, n) << " | " << share(correct_platform, n) << " |\n";
  }
  if (!left_absolute.empty() || !left_flushed.empty()) {
    // One line per reason, the regimes as "function regime", "; " between
    // them: scripts/accuracy-report reads these lines for README's summary.
    out << "\nLeft out of this table, and shown in their functions' tables:\n\n";
    auto line = [&](const char* why, const std::vector<std::string>& regimes) {
      if (regimes.empty()) return;
      out << "- " << why << ": ";
      for (std::size_t i = 0; i < regimes.size(); ++i) out << (i ? "; " : "") << regimes[i];
      out << ".\n";
    };
    line("measured by the absolute error, where the result passes through 0", left_absolute);
    line("flushed to zero, where the true value is a denormal and the result +0", left_flushed);
  }
  std::vector<std::string> exact;
  // Goes through the whole catalogue, not the functions selected for this run, so the list doesn't
  // change with --functions.
  for (const function_entry& f : kestle_catalogue::functions) {
    if (f.kind != kestle_catalogue::result_kind::truth && f.exact == kestle_catalogue::oracle::none) {
      exact.push_back(f.stem);
    }
  }
  if (!exact.empty()) {
    out << "\nNot measured, since their results are exact by construction: ";
    for (std::size_t i = 0; i < exact.size(); ++i) out << (i ? ", " : "") << exact[i];
    out << ".\n";
  }
  // Ends the table or list with a blank line. write_document puts its own list directly after this
  // text, and Markdown would otherwise run the two together.
  out << "\n";
  return out.str();
}

std::string function_tables(const std::vector<measured_function>& functions, const run_result& run,
                            const report_settings& settings, const std::vector<single_result>& singles) {
  std::ostringstream out;
  for (std::size_t fi = 0; fi < functions.size(); ++fi) {
    write_function_table(out, functions[fi], run.results[fi], settings, singles);
  }
  return out.str();
}

// The parameters `summary` and `function_tables` hide the functions of those names: here they are
// the finished strings. regime_count includes the regimes left out of the summary, so 1000000
// samples over 12 regimes are reported as 12000000 arguments.
void write_document(std::ostream& doc, const std::string& summary, const std::string& function_tables,
                    std::size_t regime_count, const run_result& run, const report_settings& settings) {
  doc << "# Accuracy\n\n"
      << "Every function with a non-trivial result, measured against MPFR and side by side with the "
         "platform's C library on the very same arguments. In short, the largest error in ulps of each "
         "function over its regimes, where it occurs, and the share of correctly rounded results; the "
         "method and the tables of every regime follow.\n\n"
      << summary
      << "- Date: " << settings.date << "\n"
      << "- Arguments per regime: " << settings.samples << " (" << settings.samples * regime_count << " in all)\n"
      << "- Seed: " << settings.seed << "\n";
  if (!settings.commit.empty()) doc << "- Library measured: commit `" << settings.commit << "`\n";
  // The glibc and MPFR versions are asked of the libraries loaded at run time, whereas __VERSION__
  // is fixed when this tool is compiled.
  doc
      << "- Reproduce with: `" << settings.command << "`\n"
      << "- Platform: glibc " << gnu_get_libc_version() << " (`libm`), g++ " << __VERSION__ << ", MPFR "
      << mpfr_get_version() << "\n"
      << "- Run time: " << duration(run.seconds) << " on " << run.threads << " threads\n\n"
      << "The exact value is MPFR's at 256 bits. An error is (computed − exact) / ulp, where the ulp is "
         "that of the correctly rounded result (2^(e−63) for a result in [2^e, 2^(e+1)), and 2^-16445 for "
         "a denormal result); the tables give its magnitude. \"Correctly rounded\" counts the results equal "
         "to the exact value rounded to nearest. A regime is a branch range of the algorithm, a tail, or "
         "the neighbourhood of a root; within it the arguments are drawn uniformly or log-uniformly "
         "(as its plot's axis shows) from a generator seeded by the seed, the function's name, the "
         "regime's name and the position in the sample, so the same command draws the same arguments on "
         "any number of threads. The worst arguments are hex floats (`%La`); with `--regenerate-data` "
         "ours are also appended to `tests/data/<function>.txt`, which the tests read (near the roots "
         "those of the largest absolute error; none for a regime that mirrors another bit for bit or "
         "whose errors are a documented flush to zero).\n\n";
  if (settings.plots) {
    doc << "Each plot shows the signed error in ulps of the first " << settings.plot_points
        << " arguments of every regime, ours and the platform's.\n\n";
  }
  doc << function_tables;
}

// Writes one row per stored plot point, grouped by function and regime. The regime's index is
// written beside its name, and `scale` tells the reader how to interpret `t`.
void write_csv(std::ostream& csv, const std::vector<measured_function>& functions, const run_result& run) {
  using kestle_catalogue::distribution;
  csv << "function,regime_index,regime,axis,scale,t,negative,ours,platform\n";
  for (std::size_t fi = 0; fi < functions.size(); ++fi) {
    for (std::size_t ri = 0; ri < functions[fi].regimes.size(); ++ri) {
      const regime& g = *functions[fi].regimes[ri];
      const char* scale = g.how == distribution::uniform      ? "linear"
                          : g.how == distribution::log_uniform ? "log"
                                                               : "symlog";
      // Quoted so that a comma in the name doesn't split the column. Nothing doubles inner quotes,
      // so names and axis labels must not contain a double quote.
      const std::string quoted = "\"" + std::string(g.name) + "\"";
      for (const plot_point& p : run.results[fi][ri].points) {
        char buf[160];
        // Log-scaled variables may lie far outside the range of a double:
        // write the decimal logarithm of the magnitude and the sign apart.
        const long double t = g.how == distribution::uniform ? p.t : std::log10(std::fabs(p.t));
        // On a logarithmic scale -0.001 is written as t = -3 with negative = 1. On the linear
        // scale t keeps its own sign, and the flag merely repeats it.
        std::snprintf(buf, sizeof buf, "%.10Lg,%d,%.6g,%.6g", t, std::signbit(p.t) ? 1 : 0, p.ours, p.platform);
        csv << functions[fi].entry->stem << "," << ri << "," << quoted << ",\"" << g.axis << "\"," << scale << ","
            << buf << "\n";
      }
    }
  }
}

}  // namespace accuracy
