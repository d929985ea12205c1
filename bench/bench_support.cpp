#include "bench_support.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <numeric>
#include <type_traits>

#include "support/catalogue.hpp"
#include "support/sampling.hpp"

namespace kestle_bench {

long double unit(rng& g) {
  // 2^-64 times a 64-bit integer: exact in the 64-bit significand, below 1.
  return static_cast<long double>(g()) * 0x1p-64L;
}

sampler uniform(long double lo, long double hi) {
  return [lo, hi](rng& g) {
    const long double v = lo + (hi - lo) * unit(g);
    return v < hi ? v : lo;  // the rounding of the product may reach hi
  };
}

sampler log_uniform(long double lo, long double hi) {
  const long double a = std::log(lo), b = std::log(hi);
  return [lo, hi, a, b](rng& g) {
    const long double v = std::exp(a + (b - a) * unit(g));
    return v < lo ? lo : (v < hi ? v : lo);
  };
}

sampler integers(long lo, long hi) {
  return [lo, hi](rng& g) {
    return static_cast<long double>(lo + static_cast<long>(g() % static_cast<std::uint64_t>(hi - lo + 1)));
  };
}

sampler one_of(std::initializer_list<long double> values) {
  std::vector<long double> v(values);
  return [v](rng& g) { return v[g() % v.size()]; };
}

sampler either_sign(sampler s) {
  return [s](rng& g) {
    const long double v = s(g);
    return (g() & 1) ? -v : v;
  };
}

sampler negated(sampler s) {
  return [s](rng& g) { return -s(g); };
}

sampler mixed(double p, sampler u, sampler v) {
  return [p, u, v](rng& g) { return static_cast<double>(unit(g)) < p ? u(g) : v(g); };
}

sampler constant(long double v) {
  return [v](rng&) { return v; };
}

std::string label(const char* fmt, long double v) {
  char number[64];
  for (int decimals = 0; decimals <= 25; ++decimals) {
    std::snprintf(number, sizeof number, "%.*Lf", decimals, v);
    const long double back = std::strtold(number, nullptr);
    if (static_cast<float>(back) == v || static_cast<double>(back) == v || back == v) break;
  }
  char text[256];
  std::snprintf(text, sizeof text, fmt, number);
  return text;
}

regime_row row(std::string regime, sampler x, sampler y) {
  regime_row r;
  r.regime = std::move(regime);
  r.x = std::move(x);
  r.y = std::move(y);
  return r;
}
regime_row regime_row::with_floor(unary f) const {
  regime_row r = *this;
  r.floor = f;
  return r;
}
regime_row regime_row::apart() const {
  regime_row r = *this;
  r.drawn_at_random = false;
  return r;
}
regime_row regime_row::y_equals_x() const {
  regime_row r = *this;
  r.y_is_x = true;
  return r;
}
regime_row regime_row::with_caller_flags(int flags) const {
  regime_row r = apart();
  r.caller_flags = flags;
  return r;
}
regime_row regime_row::from_x87_register() const {
  regime_row r = apart();
  r.argument_from_x87 = true;
  return r;
}

void set_caller_flags(int flags) {
  std::feclearexcept(FE_ALL_EXCEPT);
  if (flags) std::feraiseexcept(flags);
}

namespace {

struct arguments {
  std::vector<long double> x, y;
  std::size_t mask = kMask;  // the size less one, a power of two
};

// Argument arrays live as long as the program; benchmarks keep pointers.
std::deque<arguments>& storage() {
  static std::deque<arguments> s;
  return s;
}

// Untimed runs for a profiler, by the name FUNCTION/REGIME/IMPL.
std::map<std::string, std::function<void(std::size_t)>>& profiles() {
  static std::map<std::string, std::function<void(std::size_t)>> p;
  return p;
}

// A seed that depends on the case's name only (FNV-1a), so the arguments of a
// case are the same in every run and on every machine.
std::uint64_t seed_of(const std::string& name) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
  return h;
}

// The arguments of each case by FUNCTION/REGIME/, for the floors.
std::map<std::string, const arguments*>& drawn() {
  static std::map<std::string, const arguments*> d;
  return d;
}

const arguments* keep(const std::string& name, arguments a) {
  storage().push_back(std::move(a));
  drawn()[name] = &storage().back();
  return &storage().back();
}

const arguments* draw(const std::string& name, const sampler& x, const sampler& y, bool y_is_x = false) {
  rng g(seed_of(name));
  arguments a;
  a.x.resize(kArgs);
  a.y.resize(kArgs, 0.0L);
  for (std::size_t i = 0; i < kArgs; ++i) {
    a.x[i] = x(g);
    if (y_is_x) {
      a.y[i] = a.x[i];
    } else if (y) {
      a.y[i] = y(g);
    }
  }
  return keep(name, std::move(a));
}

// The argument as the call gets it. By default it is copied from the array
// to the stack as two 8-byte words, as a caller passes a value it holds in
// memory. With FromX87 it is first held in an x87 register, as a caller
// passes a value it has just computed: the call stores it with one 10-byte
// fstpt, which a callee's reads forward from differently. The empty asm only
// pins the value in st(0); fldt and fstpt copy every encoding exactly.
template <bool FromX87>
inline long double arg(const long double* x, std::size_t k) {
  long double v = x[k];
  if constexpr (FromX87) asm("" : "+t"(v));
  return v;
}

template <bool FromX87>
inline long double call(unary f, const long double* x, const long double*, std::size_t k) {
  return f(arg<FromX87>(x, k));
}
template <bool FromX87>
inline long double call(binary f, const long double* x, const long double* y, std::size_t k) {
  return f(arg<FromX87>(x, k), arg<FromX87>(y, k));
}
template <bool FromX87>
inline long call(to_long f, const long double* x, const long double*, std::size_t k) {
  return f(arg<FromX87>(x, k));
}
template <bool FromX87>
inline long long call(to_llong f, const long double* x, const long double*, std::size_t k) {
  return f(arg<FromX87>(x, k));
}

inline std::uint64_t low_bits(long double r) {
  std::uint64_t b;
  std::memcpy(&b, &r, sizeof b);  // the significand of the x87 encoding
  return b;
}
inline std::uint64_t low_bits(long r) { return static_cast<std::uint64_t>(r); }
inline std::uint64_t low_bits(long long r) { return static_cast<std::uint64_t>(r); }

// The file name without its directory, for the label.
std::string base_name(const char* file) {
  const std::string f = file;
  const auto slash = f.rfind('/');
  return slash == std::string::npos ? f : f.substr(slash + 1);
}

template <bool FromX87 = false, class F>
void latency(benchmark::State& state, F f, const arguments* a, int flags) {
  set_caller_flags(flags);
  const long double* x = a->x.data();
  const long double* y = a->y.data();
  const std::size_t mask = a->mask;
  std::uint64_t zero = 0;
  benchmark::DoNotOptimize(zero);  // from here on the compiler cannot know it is 0
  std::uint64_t dep = 0;
  std::size_t i = 0;
  for (auto _ : state) {
    const std::size_t k = (i++ + dep) & mask;
    dep = low_bits(call<FromX87>(f, x, y, k)) & zero;
  }
  benchmark::DoNotOptimize(dep);
  state.SetItemsProcessed(state.iterations());
}

template <bool FromX87 = false, class F>
void throughput(benchmark::State& state, F f, const arguments* a, int flags) {
  set_caller_flags(flags);
  const long double* x = a->x.data();
  const long double* y = a->y.data();
  const std::size_t mask = a->mask;
  // Threads start at different places of the array.
  std::size_t i = static_cast<std::size_t>(state.thread_index()) * 131;
  for (auto _ : state) {
    const std::size_t k = i++ & mask;
    benchmark::DoNotOptimize(call<FromX87>(f, x, y, k));
  }
  state.SetItemsProcessed(state.iterations());
}

// n independent calls, as the throughput loop makes them.
template <bool FromX87 = false, class F>
void untimed(F f, const arguments* a, int flags, std::size_t n) {
  set_caller_flags(flags);
  const long double* x = a->x.data();
  const long double* y = a->y.data();
  for (std::size_t i = 0; i < n; ++i) benchmark::DoNotOptimize(call<FromX87>(f, x, y, i & a->mask));
}

// Ours and the platform's on the same arguments, as BASE/IMPL/MODE.
template <class F>
void register_pair(const std::string& base, const arguments* a, F ours, F platform, const char* peer, int flags,
                   bool from_x87_register, const std::string& label_text) {
  const std::pair<std::string, F> impls[] = {{"ours", ours}, {std::string("libm:") + peer, platform}};
  for (const auto& [label, f] : impls) {
    if (!f) continue;
    const F fn = f;
    // The loops instantiated for the case's way of passing the argument.
    const auto register_loops = [&](auto from_x87) {
      constexpr bool X = decltype(from_x87)::value;
      profiles()[base + label] = [fn, a, flags](std::size_t n) { untimed<X>(fn, a, flags, n); };
      benchmark::RegisterBenchmark((base + label + "/lat").c_str(), [fn, a, flags, label_text](benchmark::State& s) {
        latency<X>(s, fn, a, flags);
        s.SetLabel(label_text);
      });
      benchmark::RegisterBenchmark((base + label + "/thr").c_str(), [fn, a, flags, label_text](benchmark::State& s) {
        throughput<X>(s, fn, a, flags);
        s.SetLabel(label_text);
      });
    };
    if (from_x87_register) {
      register_loops(std::true_type());
    } else {
      register_loops(std::false_type());
    }
  }
}

template <class F>
int add_cases(const std::vector<bench_case<F>>& cases, const char* file) {
  const std::string label_text = base_name(file);
  for (const bench_case<F>& c : cases) {
    const std::string base = std::string(c.function) + "/" + c.regime + "/";
    const arguments* a = draw(base, c.x, c.y, c.y_is_x);
    register_pair(base, a, c.ours, c.platform, c.peer, c.caller_flags, c.argument_from_x87, label_text);
  }
  return static_cast<int>(cases.size());
}

void register_floor(const std::string& base, const arguments* a, unary fn, const std::string& label_text) {
  profiles()[base + "floor"] = [fn, a](std::size_t n) { untimed(fn, a, FE_INEXACT, n); };
  benchmark::RegisterBenchmark((base + "floor/lat").c_str(), [fn, a, label_text](benchmark::State& s) {
    latency(s, fn, a, FE_INEXACT);
    s.SetLabel(label_text);
  });
  benchmark::RegisterBenchmark((base + "floor/thr").c_str(), [fn, a, label_text](benchmark::State& s) {
    throughput(s, fn, a, FE_INEXACT);
    s.SetLabel(label_text);
  });
}

[[noreturn]] void refuse(const std::string& what) {
  std::fprintf(stderr, "kestle_bench: %s\n", what.c_str());
  std::abort();
}

// The function's entry, in this file's family, and every regime it samples
// its accuracy on (but those below) reached by the random arguments.
void check_against_catalogue(const char* function, const std::string& label_text, const arguments& a) {
  const kestle_catalogue::function_entry* e = kestle_catalogue::find(function);
  if (!e) refuse(std::string(function) + " is not in the catalogue");
  if (label_text != std::string("bench_") + e->family + ".cpp") {
    refuse(std::string(function) + " belongs in bench_" + e->family + ".cpp, not in " + label_text);
  }
  for (const kestle_catalogue::regime& r : *e) {
    // The stretches left to the tests and the results flushed to zero (an
    // underflow report) are not data a user has.
    if (!r.reported || !r.headline) continue;
    bool reached = false;
    for (std::size_t i = 0; i < a.x.size() && !reached; ++i) reached = kestle_catalogue::holds(r, a.x[i], a.y[i]);
    if (!reached) refuse(std::string(function) + "/random: no argument in the catalogue's regime \"" + r.name + "\"");
  }
}

// x, then y, ascending; NaNs last.
bool ascending(long double a, long double b) { return a < b || (!std::isnan(a) && std::isnan(b)); }

template <class F>
int add_function(const function_pair<F>& f, const std::vector<regime_row>& rows, const char* file) {
  const std::string label_text = base_name(file);
  std::vector<const regime_row*> mix;
  for (const regime_row& r : rows) {
    const std::string base = std::string(f.function) + "/" + r.regime + "/";
    const arguments* a = draw(base, r.x, r.y, r.y_is_x);
    register_pair(base, a, f.ours, f.platform, f.peer, r.caller_flags, r.argument_from_x87, label_text);
    if (r.floor) register_floor(base, a, r.floor, label_text);
    if (r.drawn_at_random) mix.push_back(&r);
  }
  if (mix.empty()) refuse(std::string(f.function) + " has no regime drawn at random");
  const std::string random = std::string(f.function) + "/random/";
  rng g(seed_of(random));
  arguments a;
  a.x.resize(kRandomArgs);
  a.y.resize(kRandomArgs, 0.0L);
  a.mask = kRandomArgs - 1;
  static_assert((kRandomArgs & (kRandomArgs - 1)) == 0, "the index mask needs a power of two");
  for (std::size_t i = 0; i < kRandomArgs; ++i) {
    const regime_row& r = *mix[g() % mix.size()];
    a.x[i] = r.x(g);
    a.y[i] = r.y_is_x ? a.x[i] : (r.y ? r.y(g) : 0.0L);
  }
  check_against_catalogue(f.function, label_text, a);
  std::vector<std::size_t> order(kRandomArgs);
  std::iota(order.begin(), order.end(), std::size_t(0));
  std::sort(order.begin(), order.end(), [&a](std::size_t i, std::size_t j) {
    if (ascending(a.x[i], a.x[j])) return true;
    if (ascending(a.x[j], a.x[i])) return false;
    return ascending(a.y[i], a.y[j]);
  });
  arguments sorted = a;
  for (std::size_t i = 0; i < kRandomArgs; ++i) {
    sorted.x[i] = a.x[order[i]];
    sorted.y[i] = a.y[order[i]];
  }
  register_pair(random, keep(random, std::move(a)), f.ours, f.platform, f.peer, FE_INEXACT, false, label_text);
  const std::string sorted_base = std::string(f.function) + "/random, sorted/";
  register_pair(sorted_base, keep(sorted_base, std::move(sorted)), f.ours, f.platform, f.peer, FE_INEXACT, false,
                label_text);
  return static_cast<int>(rows.size());
}

// An empty out-of-line function: the harness's own cost per call.
[[gnu::noinline]] long double identity(long double x) {
  asm volatile("");
  return x;
}

// The same returning a 64-bit integer: the result comes back in a register,
// not on the x87 stack, and the latency chain needs no store of it.
[[gnu::noinline]] long identity_long(long double x) {
  asm volatile("");
  long r;
  std::memcpy(&r, &x, sizeof r);  // no conversion: its control-word changes would dominate
  return r;
}

const int harness = add_cases(std::vector<bench_case<unary>>{
    {"harness", "long double f(long double)", uniform(1, 2), sampler(), identity, nullptr, "none"},
}, __FILE__);
const int harness_long = add_cases(std::vector<bench_case<to_long>>{
    {"harness", "long f(long double)", uniform(1, 2), sampler(), identity_long, nullptr, "none"},
    {"harness", "long f(long double), from an x87 register", uniform(1, 2), sampler(), identity_long, nullptr, "none",
     false, FE_INEXACT, true},
}, __FILE__);

std::string cpu_model() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("model name", 0) == 0) {
      const auto colon = line.find(':');
      if (colon != std::string::npos) return line.substr(line.find_first_not_of(" \t", colon + 1));
    }
  }
  return "unknown";
}

}  // namespace

int add(const std::vector<bench_case<unary>>& cases, const char* file) { return add_cases(cases, file); }
int add(const std::vector<bench_case<binary>>& cases, const char* file) { return add_cases(cases, file); }

int add(const function_pair<unary>& f, const std::vector<regime_row>& rows, const char* file) {
  return add_function(f, rows, file);
}
int add(const function_pair<binary>& f, const std::vector<regime_row>& rows, const char* file) {
  return add_function(f, rows, file);
}
int add(const function_pair<to_long>& f, const std::vector<regime_row>& rows, const char* file) {
  return add_function(f, rows, file);
}
int add(const function_pair<to_llong>& f, const std::vector<regime_row>& rows, const char* file) {
  return add_function(f, rows, file);
}

int add(const std::vector<scaling_case>& cases, const char* file) {
  const std::string label_text = base_name(file);
  for (const scaling_case& c : cases) {
    const std::string base = std::string("scaling/") + c.function + "/" + c.regime + "/";
    const arguments* a = draw(base, c.x, sampler());
    for (const auto& [label, f] : c.impls) {
      const unary fn = f;
      profiles()[base + label] = [fn, a](std::size_t n) { untimed(fn, a, FE_INEXACT, n); };
      benchmark::RegisterBenchmark((base + label).c_str(),
                                   [fn, a, label_text](benchmark::State& s) {
                                     throughput(s, fn, a, FE_INEXACT);
                                     s.SetLabel(label_text);
                                   })
          ->Threads(1)
          ->Threads(2)
          ->Threads(4)
          ->Threads(8)
          ->UseRealTime();
    }
  }
  return static_cast<int>(cases.size());
}

}  // namespace kestle_bench

// --profile=FUNCTION/REGIME/IMPL [--calls=N] makes N (default 100000) untimed
// calls of one case, for valgrind --tool=callgrind or perf record; --profile=list
// lists the names.
int profile_main(const std::string& name, std::size_t calls) {
  auto& p = kestle_bench::profiles();
  if (name == "list") {
    for (const auto& entry : p) std::printf("%s\n", entry.first.c_str());
    return 0;
  }
  const auto it = p.find(name);
  if (it == p.end()) {
    std::fprintf(stderr, "no case named '%s' (--profile=list lists them)\n", name.c_str());
    return 2;
  }
  it->second(calls);
  return 0;
}

int main(int argc, char** argv) {
  std::string profile;
  std::size_t calls = 100000;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--profile=", 0) == 0) profile = arg.substr(10);
    if (arg.rfind("--calls=", 0) == 0) calls = std::strtoull(arg.c_str() + 8, nullptr, 10);
  }
  if (!profile.empty()) return profile_main(profile, calls);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::AddCustomContext("cpu_model", kestle_bench::cpu_model());
  benchmark::AddCustomContext("random_arguments", std::to_string(kestle_bench::kRandomArgs));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
