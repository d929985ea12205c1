// The benchmark harness shared by the family files.
//
// A case is one function in one regime of its arguments. For each case the
// harness registers four benchmarks, our function and the platform's peer,
// each measured two ways:
//   lat  latency: every argument waits for the previous result, so the time
//        per call is the length of one call's dependency chain;
//   thr  throughput: the calls are independent and the processor may overlap
//        them, so the time per call is the cost of the work itself.
// The arguments are drawn once, before the timing, into an array of
// kArgs values (kRandomArgs for the random regimes) from a fixed seed; the
// loop cycles through it with x[i++ & mask], so the branch pattern inside a
// regime is as random as its arguments and nothing is generated while the
// clock runs.
//
// The latency chain goes through the index, not through the argument: the low
// 64 bits of each result are ANDed with a zero that the compiler cannot see
// (it passes through DoNotOptimize), and the sum selects the next argument.
// The argument itself is never touched, so the regime, signed zeros, NaNs and
// infinities included, stays exactly as drawn.
//
// Benchmark names are FUNCTION/REGIME/IMPL/MODE with IMPL "ours", "libm:PEER"
// or "floor" (see regime_row::floor) and MODE "lat" or "thr"; the scaling figure's names are
// scaling/FUNCTION/REGIME/IMPL and carry Google Benchmark's threads:N suffix.
// FUNCTION "harness" is the loop's own cost (bench_support.cpp), "block:NAME"
// a C library operation measured alone (bench_platform.cpp). The report
// script (bench/performance_report.py) reads these names.
//
// kestle_bench --profile=FUNCTION/REGIME/IMPL [--calls=N] makes N untimed
// calls of one case for a profiler (scripts/bench-profile).
#pragma once

#include <benchmark/benchmark.h>

#include <cfenv>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace kestle_bench {

// Arguments per case but the random ones: 1024 values of 16 bytes, two arrays
// for the binary functions, 32 KiB at most, so they stay in the first-level
// cache.
constexpr std::size_t kArgs = 1024;
constexpr std::size_t kMask = kArgs - 1;
static_assert((kArgs & kMask) == 0, "the index mask needs a power of two");

using rng = std::mt19937_64;
using sampler = std::function<long double(rng&)>;

// A uniform value in [0, 1) with all 64 significand bits random.
long double unit(rng& g);

// Uniform in [lo, hi).
sampler uniform(long double lo, long double hi);
// Logarithmically uniform in [lo, hi), 0 < lo < hi: every binade is as likely.
sampler log_uniform(long double lo, long double hi);
// The integers lo, ..., hi, each as likely.
sampler integers(long lo, long hi);
// One of the given values, each as likely.
sampler one_of(std::initializer_list<long double> values);
// The sampler's value with a random sign.
sampler either_sign(sampler s);
// The sampler's value negated.
sampler negated(sampler s);
// u with probability p, v otherwise.
sampler mixed(double p, sampler u, sampler v);
// A fixed value.
sampler constant(long double v);

using unary = long double (*)(long double);
using binary = long double (*)(long double, long double);
using to_long = long (*)(long double);
using to_llong = long long (*)(long double);

// One benchmark case outside the function tables (function_pair below).
// `y` is used by the binary functions only.
template <class F>
struct bench_case {
  const char* function;  // the C name of our function without the prefix, e.g. "erfl"; no '/'
  const char* regime;    // a short description of the arguments
  sampler x;
  sampler y;
  F ours;
  F platform;
  const char* peer;  // the platform function measured, e.g. "erfl" or "lgammal_r"
  bool y_is_x = false;  // binary functions: y is x itself (y unused)
  // The floating-point exception flags the calling thread has when the loop
  // starts: inexact, as in any program that has done some arithmetic, unless
  // a case says otherwise (the flag guard of tgamma and lgamma costs more or
  // less depending on them).
  int caller_flags = FE_INEXACT;
  // The argument is passed from an x87 register (stored by one 10-byte fstpt,
  // as a caller passes a value it has just computed) instead of copied from
  // memory as two 8-byte words.
  bool argument_from_x87 = false;
};

// Sets the calling thread's exception flags to exactly `flags`.
void set_caller_flags(int flags);

// One regime of a function: its label and how its arguments are drawn, with
// the modifiers below for what differs from a plain regime.
struct regime_row {
  std::string regime;  // a short description of the arguments; no '/' at its start
  sampler x;
  sampler y;  // binary functions only
  // The floor of the regime: a plain function that makes only the C library
  // calls that our steps make on these arguments, with the same argument
  // formulas and in the same order, and none of our own work around them,
  // registered as FUNCTION/REGIME/floor/MODE: ours/floor is what our function
  // costs beyond the calls it cannot avoid. Unary functions only.
  unary floor = nullptr;
  // Drawn into the function's "random" regime: the regimes of finite
  // arguments in range, as a user's data has them. Special values, error
  // reports and the variants of another regime (other caller flags, the
  // argument from an x87 register) are not.
  bool drawn_at_random = true;
  bool y_is_x = false;  // binary functions: y is x itself (y unused)
  // The floating-point exception flags the calling thread has when the loop
  // starts: inexact, as in any program that has done some arithmetic, unless
  // a regime says otherwise (the flag guard of tgamma and lgamma costs more or
  // less depending on them).
  int caller_flags = FE_INEXACT;
  // The argument is passed from an x87 register (stored by one 10-byte fstpt,
  // as a caller passes a value it has just computed) instead of copied from
  // memory as two 8-byte words.
  bool argument_from_x87 = false;

  regime_row with_floor(unary f) const;
  regime_row apart() const;  // special values and error reports: not drawn at random
  regime_row y_equals_x() const;
  regime_row with_caller_flags(int flags) const;  // a variant: not drawn at random
  regime_row from_x87_register() const;           // a variant: not drawn at random
};

regime_row row(std::string regime, sampler x, sampler y = {});

// A label with a limit of the library's in it: fmt with %s for the fewest
// decimals of v that read back as v in float, double or long double precision
// (6.4f gives "6.4", 110 "110").
std::string label(const char* fmt, long double v);

// A function and its peer, named once for all the rows of its table.
template <class F>
struct function_pair {
  const char* function;  // the C name of our function without the prefix, e.g. "erfl"; no '/'
  F ours;
  F platform;
  const char* peer;  // the platform function measured, e.g. "erfl"
};

// Registers each row of the function, then its regimes "random" (kRandomArgs
// arguments, each drawn from one of the rows drawn at random, chosen with
// equal odds) and "random, sorted" (the same arguments in ascending order of
// x, then y: the same work with branches a predictor learns). The function
// must be in the catalogue (support/catalogue.hpp), in the family of the
// calling file (bench_<family>.cpp), and the random arguments must fall in
// every regime the catalogue samples its accuracy on; the program stops
// otherwise. Returns a value so that a family file can call it from the
// initialiser of a namespace-scope constant.
int add(const function_pair<unary>& f, const std::vector<regime_row>& rows, const char* file = __builtin_FILE());
int add(const function_pair<binary>& f, const std::vector<regime_row>& rows, const char* file = __builtin_FILE());
int add(const function_pair<to_long>& f, const std::vector<regime_row>& rows, const char* file = __builtin_FILE());
int add(const function_pair<to_llong>& f, const std::vector<regime_row>& rows, const char* file = __builtin_FILE());

// Arguments of the random regimes: as many as a user's array of data may
// hold, far more than a branch predictor can learn in a repeated sequence.
constexpr std::size_t kRandomArgs = 65536;

// A function measured for the thread-scaling figure: throughput with 1, 2, 4
// and 8 threads, every implementation listed.
struct scaling_case {
  const char* function;
  const char* regime;
  sampler x;
  std::vector<std::pair<std::string, unary>> impls;  // label, function
};

// Registers cases outside the function tables (the harness's own cost, the
// C library's operations, the guard's cost), each labelled with the calling
// file's name, which the report shows.
int add(const std::vector<bench_case<unary>>& cases, const char* file = __builtin_FILE());
int add(const std::vector<bench_case<binary>>& cases, const char* file = __builtin_FILE());
int add(const std::vector<scaling_case>& cases, const char* file = __builtin_FILE());

}  // namespace kestle_bench
