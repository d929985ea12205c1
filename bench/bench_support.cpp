#include "bench_support.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <type_traits>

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

void set_caller_flags(int flags) {
  std::feclearexcept(FE_ALL_EXCEPT);
  if (flags) std::feraiseexcept(flags);
}

namespace {

struct arguments {
  std::vector<long double> x, y;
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
  storage().push_back(std::move(a));
  drawn()[name] = &storage().back();
  return &storage().back();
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
  std::uint64_t zero = 0;
  benchmark::DoNotOptimize(zero);  // from here on the compiler cannot know it is 0
  std::uint64_t dep = 0;
  std::size_t i = 0;
  for (auto _ : state) {
    const std::size_t k = (i++ + dep) & kMask;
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
  // Threads start at different places of the array.
  std::size_t i = static_cast<std::size_t>(state.thread_index()) * 131;
  for (auto _ : state) {
    const std::size_t k = i++ & kMask;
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
  for (std::size_t i = 0; i < n; ++i) benchmark::DoNotOptimize(call<FromX87>(f, x, y, i & kMask));
}

template <class F>
int add_cases(const std::vector<bench_case<F>>& cases, const char* file) {
  const std::string label_text = base_name(file);
  for (const bench_case<F>& c : cases) {
    const std::string base = std::string(c.function) + "/" + c.regime + "/";
    // Ours and the platform's see the same arguments.
    const arguments* a = draw(base, c.x, c.y, c.y_is_x);
    const std::pair<std::string, F> impls[] = {{"ours", c.ours}, {std::string("libm:") + c.peer, c.platform}};
    for (const auto& [label, f] : impls) {
      if (!f) continue;
      const F fn = f;
      const int flags = c.caller_flags;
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
      if (c.argument_from_x87) {
        register_loops(std::true_type());
      } else {
        register_loops(std::false_type());
      }
    }
  }
  return static_cast<int>(cases.size());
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
int add(const std::vector<bench_case<to_long>>& cases, const char* file) { return add_cases(cases, file); }
int add(const std::vector<bench_case<to_llong>>& cases, const char* file) { return add_cases(cases, file); }

int add(const std::vector<floor_case>& cases, const char* file) {
  const std::string label_text = base_name(file);
  for (const floor_case& c : cases) {
    const std::string base = std::string(c.function) + "/" + c.regime + "/";
    const auto it = drawn().find(base);
    if (it == drawn().end()) {
      std::fprintf(stderr, "floor '%s' registered before its case\n", base.c_str());
      std::abort();
    }
    const arguments* a = it->second;
    const unary fn = c.floor;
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
  return static_cast<int>(cases.size());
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
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
