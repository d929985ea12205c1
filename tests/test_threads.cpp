// Many threads call every function at once on shared argument arrays: each
// call gives the bits and the errno of a single-threaded run. The threads run
// first, so the tables filled on first use are filled under contention; half
// of them flush denormals (MXCSR FTZ and DAZ), which only their own calls may
// see; tgamma and lgamma leave each thread's own exception flags alone.
#include <gtest/gtest.h>
#include <pthread.h>
#include <xmmintrin.h>

#include <cerrno>
#include <cfenv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/fp_test.hpp"
#include "support/function_table.hpp"

namespace {

using kestle_test::all_functions;
using kestle_test::function_count;
using kestle_test::long_double_of;
using kestle_test::result_bits;

constexpr unsigned flush_bits = 0x8040;  // MXCSR flush-to-zero (bit 15) and denormals-are-zero (bit 6)

struct argument {
  long double x, y;
};

// Special values, non-canonical encodings, and sampled values from each
// function's interesting ranges; y is drawn the same way.
std::vector<argument> shared_arguments(std::size_t n) {
  const long double specials[] = {
      0.0L, -0.0L, 1.0L, -1.0L, 0.5L, -0.5L, 2.0L, 3.0L, -20.0L, -20.5L, 170.0L, 1755.5L, 1756.0L, -2000.5L,
      1 - 0x1p-64L, -(1 - 0x1p-64L), 0x1p-16445L, -0x1p-16445L, 3.36210314311209350626e-4932L,
      1.18973149535723176502e+4932L, -1.18973149535723176502e+4932L, __builtin_infl(), -__builtin_infl(),
      __builtin_nanl(""), -__builtin_nanl(""), __builtin_nansl(""), 9223372036854775807.5L,
      -9223372036854775808.5L, 110.0L, -110.0L, 11356.0L, 0x1p-33L,
      long_double_of(0x0000, 0x8000000000000001ull),  // pseudo-denormal
      long_double_of(0x3FFF, 0x4000000000000000ull),  // unnormal
      long_double_of(0x7FFF, 0x0000000000000000ull),  // pseudo-infinity
      long_double_of(0xFFFF, 0x4000000000000000ull),  // pseudo-NaN
  };
  kestle_test::sampler s(0x7487eadull);
  auto draw = [&](std::size_t i) -> long double {
    switch (i % 6) {
      case 0: return s.uniform(-30.0L, 30.0L);
      case 1: return (s.coin() ? 1 : -1) * s.log_uniform(1e-30L, 1e30L);
      case 2: return 1 + s.uniform(-0x1p-20L, 0x1p-20L);
      case 3: return s.uniform(-2000.0L, 2000.0L);
      case 4: return (s.coin() ? 1 : -1) * s.log_uniform(1e-4940L, 1e4930L);
      default: return long_double_of(static_cast<std::uint16_t>(s.bits()), s.bits());
    }
  };
  std::vector<argument> out;
  const std::size_t k = sizeof specials / sizeof specials[0];
  for (std::size_t i = 0; i < k; ++i) {
    for (std::size_t j = 0; j < k && out.size() < n / 4; j += 5) out.push_back({specials[i], specials[(i + j) % k]});
  }
  for (std::size_t i = out.size(); i < n; ++i) {
    const long double x = draw(i);
    out.push_back({x, draw(i + 1)});
  }
  return out;
}

struct outcome {
  result_bits bits;
  int err;  // 0: errno untouched
};
bool operator!=(const outcome& a, const outcome& b) { return a.bits != b.bits || a.err != b.err; }

std::string text(const outcome& o) {
  char s[64];
  std::snprintf(s, sizeof s, "0x%04x_%016llx errno %s", o.bits.high, static_cast<unsigned long long>(o.bits.low),
                kestle_test::errno_name(o.err));
  return s;
}

outcome call(const kestle_test::function_entry& f, const argument& a, int sentinel) {
  errno = sentinel;
  const result_bits r = f.call(a.x, a.y);
  const int e = errno;
  return {r, e == sentinel ? 0 : e};
}

// results[f * n + i]: function f on argument i.
std::vector<outcome> single_threaded(const std::vector<argument>& args) {
  std::vector<outcome> results(function_count * args.size());
  for (std::size_t f = 0; f < function_count; ++f) {
    for (std::size_t i = 0; i < args.size(); ++i) results[f * args.size() + i] = call(all_functions[f], args[i], -1);
  }
  return results;
}

TEST(Threads, EveryFunctionGivesTheSingleThreadedBitsAndErrno) {
  constexpr int threads = 32, passes = 4;
  const std::vector<argument> args = shared_arguments(4096);
  const std::size_t n = args.size();

  std::vector<std::vector<outcome>> got(threads, std::vector<outcome>(function_count * n));
  std::vector<std::size_t> flag_failures(threads, 0), repeat_failures(threads, 0);
  pthread_barrier_t barrier;
  pthread_barrier_init(&barrier, nullptr, threads);
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      if (t % 2) _mm_setcsr(_mm_getcsr() | flush_bits);
      const int sentinel = 5000 + t;
      // Each thread raises its own flags before a guarded call and must find
      // exactly them afterwards.
      std::feclearexcept(FE_ALL_EXCEPT);
      const int own_flags = (t * 0x0B) & FE_ALL_EXCEPT;
      pthread_barrier_wait(&barrier);
      // Threads start at different functions and arguments, so different
      // functions run side by side. The first pass is kept for the comparison
      // with the single-threaded run; later passes must repeat it.
      for (int pass = 0; pass < passes; ++pass) {
        for (std::size_t k = 0; k < function_count; ++k) {
          const std::size_t f = (k + static_cast<std::size_t>(t + pass)) % function_count;
          const auto& fn = all_functions[f];
          for (std::size_t j = 0; j < n; ++j) {
            const std::size_t i = (j + static_cast<std::size_t>(t) * 131) % n;
            if (fn.guards_flags) {
              std::feclearexcept(FE_ALL_EXCEPT);
              std::feraiseexcept(own_flags);
            }
            const outcome o = call(fn, args[i], sentinel);
            if (pass == 0) {
              got[t][f * n + i] = o;
            } else if (o != got[t][f * n + i]) {
              ++repeat_failures[t];
            }
            if (fn.guards_flags && std::fetestexcept(FE_ALL_EXCEPT) != own_flags) ++flag_failures[t];
          }
        }
      }
    });
  }
  for (auto& th : pool) th.join();
  pthread_barrier_destroy(&barrier);

  const unsigned saved_csr = _mm_getcsr();
  const std::vector<outcome> plain = single_threaded(args);
  _mm_setcsr(saved_csr | flush_bits);
  const std::vector<outcome> flushed = single_threaded(args);
  _mm_setcsr(saved_csr);

  std::size_t checked = 0, differing_under_flush = 0;
  for (std::size_t f = 0; f < function_count; ++f) {
    std::size_t differing = 0;
    for (std::size_t i = 0; i < n; ++i) differing += plain[f * n + i] != flushed[f * n + i];
    if (!all_functions[f].follows_mxcsr()) {
      EXPECT_EQ(differing, 0u) << all_functions[f].name << " depends on MXCSR";
    }
    differing_under_flush += differing;
  }
  for (int t = 0; t < threads; ++t) {
    const std::vector<outcome>& want = t % 2 ? flushed : plain;
    std::size_t mismatches = 0;
    for (std::size_t f = 0; f < function_count; ++f) {
      for (std::size_t i = 0; i < n; ++i) {
        const outcome& g = got[t][f * n + i];
        const outcome& w = want[f * n + i];
        ++checked;
        if (g != w && ++mismatches <= 3) {
          ADD_FAILURE() << "thread " << t << " " << all_functions[f].name << "("
                        << kestle_test::describe(args[i].x) << ", " << kestle_test::describe(args[i].y)
                        << "): " << text(g) << ", expected " << text(w);
        }
      }
    }
    EXPECT_EQ(mismatches, 0u) << "thread " << t;
    EXPECT_EQ(repeat_failures[t], 0u) << "thread " << t << ": a later pass differs from the first";
    EXPECT_EQ(flag_failures[t], 0u) << "thread " << t << ": exception flags changed by a guarded call";
  }
  // The flushing threads are a real second case: some nextafter and
  // nexttoward results depend on it.
  EXPECT_GT(differing_under_flush, 0u);
  std::printf("[ threads  ] %d threads x %d passes x %zu calls = %zu calls checked (%zu results differ under FTZ/DAZ)\n",
              threads, passes, function_count * n, checked * passes, differing_under_flush);
}

}  // namespace
