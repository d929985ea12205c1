// equivalence: compares two builds of the shared object, call for call.
//
//   equivalence [options] BEFORE.so AFTER.so
//
// Both builds are loaded into one process (dlopen by path, so each keeps its
// own tables) and every exported function is called on the same arguments
// under each floating-point setting, in both builds. A case compares
//   value:  the result's 80-bit encoding (or the integer result);
//   errno:  what the call left in errno (a sentinel before the call);
//   flags:  the exception flags after the call (x87 status word and MXCSR;
//           cleared before the call, or set to the setting's caller flags,
//           which tgamma and lgamma must hand back with what they raise);
//   env:    the x87 control word and MXCSR after the call.
// The arguments are the regression inputs of tests/data, landmarks of the
// format and their neighbours, every biased exponent of both signs with
// several significands (unnormals and pseudo-denormals included), and seeded
// random encodings; binary functions pair them with a set of second
// arguments.
//
// Options:
//   --check LIST        fields compared: value,errno,flags,env (default: value,errno,env)
//   --settings LIST     settings run, by name (default: all); see support/fp_settings.hpp
//   --against-default   compare AFTER under each setting with BEFORE in the
//                       default setting (for results that must not depend on
//                       the caller's environment); flags are then not compared.
//                       nextafter and nexttoward follow MXCSR's flush bits
//                       by design, so they differ under ftz-daz there
//   --data DIR          regression inputs (default: the source tree's tests/data)
//   --random N          seeded random encodings per function (default 100000)
//   --quick             a sixth of the exponent sweep and 10000 random encodings
//   --function NAME     only this function (repeatable)
//   --show N            differences printed per function and setting (default 3)
//   --jobs N            function/setting jobs run at once, each in a child
//                       process (default 8)
//   --timeout S         seconds a job may take before it counts as a
//                       difference (default 120)
// Exit status: 0 when no compared field differs, 1 otherwise, 2 on a usage or
// loading error.
#include <dlfcn.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <random>
#include <string>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "support/fp_settings.hpp"
#include "support/function_table.hpp"
#include "support/regression_file.hpp"

namespace {

using kestle_test::all_functions;
using kestle_test::function_entry;
using kestle_test::result_kind;

using setting = kestle_catalogue::fp_setting;
using kestle_catalogue::fp_settings;
constexpr std::size_t setting_count = std::size(fp_settings);

struct outcome {
  std::uint64_t low;
  std::uint16_t high;
  int err;
  unsigned flags;  // x87 flags in bits 0-5, MXCSR flags in bits 8-13
  std::uint16_t control_word;
  unsigned mxcsr;
};

constexpr int errno_sentinel = 0x5A5A;

using real1 = long double (*)(long double);
using real2 = long double (*)(long double, long double);
using int1 = long long (*)(long double);
using int_classify = int (*)(long double);
using bool_classify = bool (*)(long double);

// A function of one loaded build, called through its symbol.
struct bound_function {
  const function_entry* entry;
  void* symbol;
};

std::string symbol_name(const function_entry& f) {
  if (f.kind != result_kind::truth) return std::string("orv_kestle_") + f.name;
  const std::string name = f.name;
  const char* result = name == "fpclassify" ? "i" : "b";
  return "_ZN10orv_kestle4math3tr1" + std::to_string(name.size()) + name + "IeEE" + result + "T_";
}

inline std::uint16_t read_control_word() {
  std::uint16_t cw;
  __asm__ volatile("fnstcw %0" : "=m"(cw));
  return cw;
}
inline std::uint16_t read_status_word() {
  std::uint16_t sw;
  __asm__ volatile("fnstsw %0" : "=am"(sw));
  return sw;
}

outcome call(const bound_function& f, const setting& s, long double x, long double y) {
  std::uint16_t cw = s.control_word;
  __asm__ volatile("fnclex");
  __asm__ volatile("fldcw %0" : : "m"(cw));
  if (s.caller_flags != 0) {
    // The status word is the second 4-byte field of the x87 environment; the
    // exceptions stay masked, so loading raised flags traps nothing.
    std::uint32_t env[7];
    __asm__ volatile("fnstenv %0" : "=m"(env));
    env[1] |= s.caller_flags;
    __asm__ volatile("fldenv %0" : : "m"(env));
  }
  _mm_setcsr(s.mxcsr | s.caller_flags);
  errno = errno_sentinel;
  kestle_test::result_bits r;
  switch (f.entry->kind) {
    case result_kind::real:
      r = kestle_test::bits_of(f.entry->arity == 1 ? reinterpret_cast<real1>(f.symbol)(x)
                                                   : reinterpret_cast<real2>(f.symbol)(x, y));
      break;
    case result_kind::integer:
      r = kestle_test::bits_of_integer(reinterpret_cast<int1>(f.symbol)(x));
      break;
    case result_kind::truth:
      r = kestle_test::bits_of_integer(std::strcmp(f.entry->name, "fpclassify") == 0
                                           ? reinterpret_cast<int_classify>(f.symbol)(x)
                                           : static_cast<int>(reinterpret_cast<bool_classify>(f.symbol)(x)));
      break;
  }
  outcome o;
  o.err = errno;
  const unsigned csr = _mm_getcsr();
  o.flags = (read_status_word() & 0x3Fu) | ((csr & 0x3Fu) << 8);
  o.control_word = read_control_word();
  o.mxcsr = csr & ~0x3Fu;
  o.low = r.low;
  o.high = r.high;
  // Back to a clean default for the harness itself.
  std::uint16_t def = 0x037F;
  __asm__ volatile("fnclex");
  __asm__ volatile("fldcw %0" : : "m"(def));
  _mm_setcsr(0x1F80);
  return o;
}

long double enc(std::uint16_t se, std::uint64_t sig) { return kestle_test::long_double_of(se, sig); }

// Every value of the regression files (one hex float per line, # comments).
std::vector<long double> read_data(const std::string& dir) {
  std::vector<long double> v;
  DIR* d = opendir(dir.c_str());
  if (!d) return v;
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    if (n.size() > 4 && n.substr(n.size() - 4) == ".txt") names.push_back(n);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) {
    const std::vector<long double> values = kestle_catalogue::read_regression_values(dir + "/" + n);
    v.insert(v.end(), values.begin(), values.end());
  }
  return v;
}

// Every biased exponent, both signs, several significands.
std::vector<long double> exponent_sweep(unsigned stride, std::mt19937_64& rng) {
  std::vector<long double> v;
  for (unsigned e = 0; e <= 0x7FFF; e += (e < 16300 || e > 16500) ? stride : 1) {
    for (unsigned sign : {0u, 0x8000u}) {
      const std::uint16_t se = static_cast<std::uint16_t>(e | sign);
      const std::uint64_t r = rng();
      for (std::uint64_t sig : {0x8000000000000000ull, 0xFFFFFFFFFFFFFFFFull, r | (1ull << 63),
                                r & ~(1ull << 63), 0xC000000000000000ull, 0x1ull}) {
        v.push_back(enc(se, sig));
      }
    }
  }
  return v;
}

std::vector<long double> random_values(std::size_t n, std::mt19937_64& rng) {
  std::vector<long double> v;
  v.reserve(n);
  std::uniform_int_distribution<int> small_exponent(16383 - 80, 16383 + 20);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t sig = rng() | (1ull << 63);
    const std::uint16_t sign = (rng() & 1) ? 0x8000 : 0;
    switch (i % 3) {
      case 0:  // any encoding
        v.push_back(enc(static_cast<std::uint16_t>(rng()), rng()));
        break;
      case 1:  // normal, |x| in [2^-80, 2^21)
        v.push_back(enc(static_cast<std::uint16_t>(sign | small_exponent(rng)), sig));
        break;
      default:  // uniform in (-64, 64)
        v.push_back(std::ldexp(static_cast<long double>(sig >> 1), -57) * (sign ? -1 : 1));
        break;
    }
  }
  return v;
}

struct options {
  bool check_value = true, check_errno = true, check_flags = false, check_env = true;
  bool against_default = false;
  std::vector<std::string> settings_wanted, functions_wanted;
  std::string data_dir = KESTLE_EQUIVALENCE_DATA_DIR;
  std::size_t random_count = 100000;
  unsigned stride = 1;
  int show = 3;
  unsigned timeout = 120;
  long jobs = 8;
};

struct tally {
  std::size_t cases = 0, value = 0, err = 0, flags = 0, env = 0;
};

std::string describe(long double x) {
  const auto b = orv_kestle::math::fp::to_bits(x);
  char buf[96];
  std::snprintf(buf, sizeof buf, "0x%04x_%016llx", b.sign_exponent, static_cast<unsigned long long>(b.significand));
  return buf;
}

std::string describe(const outcome& o) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "0x%04x_%016llx errno %d flags 0x%04x cw 0x%04x mxcsr 0x%04x", o.high,
                static_cast<unsigned long long>(o.low), o.err, o.flags, o.control_word, o.mxcsr);
  return buf;
}

int usage() {
  std::fprintf(stderr,
               "usage: equivalence [--check value,errno,flags,env] [--settings LIST] [--against-default]\n"
               "                   [--data DIR] [--random N] [--quick] [--function NAME] [--show N]\n"
               "                   [--jobs N] [--timeout S]\n"
               "                   BEFORE.so AFTER.so\n");
  return 2;
}

bool has(const std::vector<std::string>& list, const std::string& s) {
  return list.empty() || std::find(list.begin(), list.end(), s) != list.end();
}

std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= s.size()) {
    const std::size_t comma = s.find(',', start);
    const std::size_t end = comma == std::string::npos ? s.size() : comma;
    if (end > start) out.push_back(s.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// The command line; false on a usage error.
bool parse_options(int argc, char** argv, options& opt, std::vector<std::string>& libs) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) std::exit(usage());
      return argv[++i];
    };
    if (a == "--check") {
      opt.check_value = opt.check_errno = opt.check_flags = opt.check_env = false;
      for (const std::string& f : split(next())) {
        if (f == "value") opt.check_value = true;
        else if (f == "errno") opt.check_errno = true;
        else if (f == "flags") opt.check_flags = true;
        else if (f == "env") opt.check_env = true;
        else return false;
      }
    } else if (a == "--settings") {
      opt.settings_wanted = split(next());
    } else if (a == "--against-default") {
      opt.against_default = true;
    } else if (a == "--data") {
      opt.data_dir = next();
    } else if (a == "--random") {
      opt.random_count = std::strtoull(next().c_str(), nullptr, 10);
    } else if (a == "--quick") {
      opt.stride = 6;
      opt.random_count = 10000;
    } else if (a == "--function") {
      opt.functions_wanted.push_back(next());
    } else if (a == "--timeout") {
      opt.timeout = static_cast<unsigned>(std::atoi(next().c_str()));
    } else if (a == "--jobs") {
      opt.jobs = std::atol(next().c_str());
    } else if (a == "--show") {
      opt.show = std::atoi(next().c_str());
    } else if (!a.empty() && a[0] == '-') {
      return false;
    } else {
      libs.push_back(a);
    }
  }
  if (libs.size() != 2) return false;
  if (opt.against_default) opt.check_flags = false;
  return true;
}

// The arguments: unary functions take every value once; binary functions
// take the landmarks against the landmarks, and every other value against a
// rotating landmark, its own neighbour and a random value.
struct inputs {
  std::vector<long double> singles;
  std::vector<std::pair<long double, long double>> pairs;
};

inputs make_inputs(const options& opt) {
  // One generator, drawn in this order: the sweep's significands, then the
  // random encodings.
  std::mt19937_64 rng(20261221);
  const std::vector<long double> data = read_data(opt.data_dir);
  const std::vector<long double> marks = kestle_catalogue::landmarks();
  const std::vector<long double> sweep = exponent_sweep(opt.stride, rng);
  const std::vector<long double> randoms = random_values(opt.random_count, rng);
  if (data.empty()) std::fprintf(stderr, "equivalence: warning: no regression inputs in %s\n", opt.data_dir.c_str());

  inputs in;
  for (const auto* pool : {&data, &marks, &sweep, &randoms}) in.singles.insert(in.singles.end(), pool->begin(), pool->end());
  for (long double x : marks)
    for (long double y : marks) in.pairs.emplace_back(x, y);
  for (std::size_t i = 0; i < in.singles.size(); ++i) {
    const long double x = in.singles[i];
    in.pairs.emplace_back(x, marks[i % marks.size()]);
    in.pairs.emplace_back(x, std::nextafter(x, (i & 1) ? HUGE_VALL : -HUGE_VALL));
    in.pairs.emplace_back(x, randoms.empty() ? 1.0L : randoms[(i * 7919) % randoms.size()]);
  }
  return in;
}

// One function in both builds under one setting.
struct job {
  bound_function f[2];
  std::size_t s;
};

// The jobs of the wanted functions and settings, with each function's symbol
// looked up in both loaded builds; false (and a message) where one lacks it.
bool make_jobs(const options& opt, void* const handle[2], const std::vector<std::string>& libs, std::vector<job>& jobs) {
  for (const function_entry& f : all_functions) {
    if (!has(opt.functions_wanted, f.name)) continue;
    bound_function b[2];
    for (int k = 0; k < 2; ++k) {
      void* sym = dlsym(handle[k], symbol_name(f).c_str());
      if (!sym) {
        std::fprintf(stderr, "equivalence: %s: no symbol %s\n", libs[k].c_str(), symbol_name(f).c_str());
        return false;
      }
      b[k] = {&f, sym};
    }
    for (std::size_t s = 0; s < setting_count; ++s) {
      if (has(opt.settings_wanted, fp_settings[s].name)) jobs.push_back({{b[0], b[1]}, s});
    }
  }
  return true;
}

// Every case of one job: both builds called, the compared fields counted, the
// first `opt.show` differences described.
void run_job(const options& opt, const inputs& in, const job& jb, tally& t, std::string& report) {
  const setting& s_after = fp_settings[jb.s];
  const setting& s_before = opt.against_default ? fp_settings[0] : s_after;
  int shown = 0;
  auto one = [&](long double x, long double y) {
    const outcome a = call(jb.f[0], s_before, x, y);
    const outcome b = call(jb.f[1], s_after, x, y);
    ++t.cases;
    const bool dv = opt.check_value && (a.low != b.low || a.high != b.high);
    const bool de = opt.check_errno && a.err != b.err;
    const bool df = opt.check_flags && a.flags != b.flags;
    // env: each build must hand back the control word and MXCSR it was given.
    const bool dn = opt.check_env && (b.control_word != s_after.control_word || b.mxcsr != (s_after.mxcsr & ~0x3Fu) ||
                                      a.control_word != s_before.control_word ||
                                      a.mxcsr != (s_before.mxcsr & ~0x3Fu));
    t.value += dv;
    t.err += de;
    t.flags += df;
    t.env += dn;
    if ((dv || de || df || dn) && shown < opt.show) {
      ++shown;
      report += "  " + std::string(jb.f[0].entry->name) + " [" + s_after.name + "] x=" + describe(x);
      if (jb.f[0].entry->arity == 2) report += " y=" + describe(y);
      report += "\n    before " + describe(a) + "\n    after  " + describe(b) + "\n";
    }
  };
  if (jb.f[0].entry->arity == 1) {
    for (long double x : in.singles) one(x, 0);
  } else {
    for (const auto& p : in.pairs) one(p.first, p.second);
  }
}

// What each job found: its tally and its described differences.
struct job_result {
  tally t;
  std::string report;
};

// Runs every job in a child process, at most `opt.jobs` (and the number of
// cores) at once, so that a call that never returns (or crashes) is reported
// as a difference of that job instead of stopping the run: the child has
// `timeout` seconds, then SIGALRM ends it. False if a pipe or a wait fails.
bool run_jobs(const options& opt, const inputs& in, const std::vector<job>& jobs, std::vector<job_result>& results) {
  results.assign(jobs.size(), job_result{});
  struct child {
    pid_t pid;
    int fd;
    std::size_t job;
  };
  std::vector<child> running;
  std::size_t next_job = 0;
  const long cores = sysconf(_SC_NPROCESSORS_ONLN);
  const std::size_t parallel = static_cast<std::size_t>(std::max(1L, std::min<long>(opt.jobs, cores)));
  auto finish = [&](std::size_t k) {
    child c = running[k];
    running.erase(running.begin() + static_cast<long>(k));
    std::string out;
    char buf[4096];
    for (ssize_t r; (r = read(c.fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(r));
    close(c.fd);
    int status = 0;
    waitpid(c.pid, &status, 0);
    job_result& res = results[c.job];
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && out.size() >= sizeof(tally)) {
      std::memcpy(&res.t, out.data(), sizeof(tally));
      res.report = out.substr(sizeof(tally));
    } else {
      res.t.value = 1;  // counted as a difference
      res.report = "  " + std::string(jobs[c.job].f[0].entry->name) + " [" + fp_settings[jobs[c.job].s].name + "] " +
                   (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM ? "did not finish within the time limit"
                                                                      : "the job crashed") +
                   "\n";
    }
  };
  while (next_job < jobs.size() || !running.empty()) {
    if (next_job < jobs.size() && running.size() < parallel) {
      int fds[2];
      if (pipe(fds) != 0) return false;
      const pid_t pid = fork();
      if (pid == 0) {
        close(fds[0]);
        alarm(opt.timeout);
        tally t;
        std::string report;
        run_job(opt, in, jobs[next_job], t, report);
        std::string out(reinterpret_cast<const char*>(&t), sizeof t);
        out += report;
        for (std::size_t off = 0; off < out.size();) {
          const ssize_t w = write(fds[1], out.data() + off, out.size() - off);
          if (w <= 0) _exit(3);
          off += static_cast<std::size_t>(w);
        }
        _exit(0);
      }
      close(fds[1]);
      running.push_back({pid, fds[0], next_job++});
      continue;
    }
    // Wait for any child, then collect it.
    siginfo_t info{};
    if (waitid(P_ALL, 0, &info, WEXITED | WNOWAIT) != 0) return false;
    const pid_t done = info.si_pid;
    for (std::size_t k = 0; k < running.size(); ++k) {
      if (running[k].pid == done) {
        finish(k);
        break;
      }
    }
  }
  return true;
}

// The table of cases and differences per function and setting, the total
// and the first differences; the number of differing compared fields.
std::size_t report(const options& opt, const std::vector<std::string>& libs, const std::vector<job>& jobs,
                   const std::vector<job_result>& results) {
  std::printf("equivalence: %s (before) against %s (after)%s\n", libs[0].c_str(), libs[1].c_str(),
              opt.against_default ? ", after under each setting against before in the default setting" : "");
  std::printf("compared: %s%s%s%s\n", opt.check_value ? "value " : "", opt.check_errno ? "errno " : "",
              opt.check_flags ? "flags " : "", opt.check_env ? "env" : "");
  std::printf("%-12s %-12s %10s %8s %8s %8s %8s\n", "function", "setting", "cases", "value", "errno", "flags", "env");
  tally total;
  for (std::size_t j = 0; j < jobs.size(); ++j) {
    const tally& t = results[j].t;
    std::printf("%-12s %-12s %10zu %8zu %8zu %8zu %8zu\n", jobs[j].f[0].entry->name, fp_settings[jobs[j].s].name,
                t.cases, t.value, t.err, t.flags, t.env);
    total.cases += t.cases;
    total.value += t.value;
    total.err += t.err;
    total.flags += t.flags;
    total.env += t.env;
  }
  std::printf("%-12s %-12s %10zu %8zu %8zu %8zu %8zu\n", "total", "", total.cases, total.value, total.err, total.flags,
              total.env);
  bool any = false;
  for (const job_result& r : results) {
    if (r.report.empty()) continue;
    if (!any) std::printf("\nfirst differences:\n");
    any = true;
    std::fputs(r.report.c_str(), stdout);
  }
  const std::size_t differing = total.value + total.err + total.flags + total.env;
  std::printf("%s\n", differing ? "DIFFERENT" : "EQUIVALENT");
  return differing;
}

}  // namespace

int main(int argc, char** argv) {
  options opt;
  std::vector<std::string> libs;
  if (!parse_options(argc, argv, opt, libs)) return usage();

  void* handle[2];
  for (int k = 0; k < 2; ++k) {
    handle[k] = dlopen(libs[k].c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle[k]) {
      std::fprintf(stderr, "equivalence: %s\n", dlerror());
      return 2;
    }
  }
  if (handle[0] == handle[1]) std::fprintf(stderr, "equivalence: warning: both paths name the same loaded object\n");

  const inputs in = make_inputs(opt);
  std::vector<job> jobs;
  if (!make_jobs(opt, handle, libs, jobs)) return 2;
  std::vector<job_result> results;
  if (!run_jobs(opt, in, jobs, results)) return 2;
  return report(opt, libs, jobs, results) ? 1 : 0;
}
