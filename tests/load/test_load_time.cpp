// Load-time filling of the tables, errno across loading, and first calls from
// many threads at once. Every check runs in a fresh child process, because
// loading happens once per process.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cfenv>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "math/runtime_table.hpp"

namespace {

// Runs body in a child process; the child's exit status is body's result
// (0 = pass). Diagnostics go to the child's stderr.
int in_child(const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

using probe_fn = int (*)(const char*);
using unary = long double (*)(long double);

// Tables the loader fills, and tables filled on first use only.
const char* const filled_at_load[] = {
    "lanczos_sum.num",  "lanczos_sum_expG_scaled.num",
    "erf.c",  "erf.P0", "erf.Q0", "erf.P1", "erf.Q1", "erf.P2", "erf.Q2", "erf.P3", "erf.Q3",
    "erf.P4", "erf.Q4",
    "lgamma_small.A.P", "lgamma_small.A.Q", "lgamma_small.B.P", "lgamma_small.B.Q",
    "lgamma_small.C.P", "lgamma_small.C.Q", "min_shift.val",
};
const char* const filled_on_first_use[] = {"expm1.n", "expm1.d", "smallest_value.m"};

int check_states(probe_fn probe, const char* const* names, std::size_t n, int expected) {
  int failures = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const int state = probe(names[i]);
    if (state == -1) {
      std::fprintf(stderr, "table %s: unknown to the probe\n", names[i]);
      ++failures;
      continue;
    }
    if (state != expected) {
      std::fprintf(stderr, "table %s: state %d, expected %d\n", names[i], state, expected);
      ++failures;
    }
  }
  return failures;
}

TEST(LoadTime, TablesAreFilledWhenTheLibraryHasLoaded) {
  const int rc = in_child([] {
    void* h = dlopen(KESTLE_PROBE_FILE, RTLD_NOW | RTLD_LOCAL);
    if (!h) return std::fprintf(stderr, "%s\n", dlerror()), 10;
    auto probe = reinterpret_cast<probe_fn>(dlsym(h, "kestle_probe_table_filled"));
    if (!probe) return 11;
    int failures = check_states(probe, filled_at_load, std::size(filled_at_load), 1);
    failures += check_states(probe, filled_on_first_use, std::size(filled_on_first_use), 0);
    // A program that calls only truncl still had everything filled at load;
    // the expm1 tables wait for the first expm1 call.
    if (auto trunc = reinterpret_cast<unary>(dlsym(h, "orv_kestle_truncl"))) trunc(2.5L);
    failures += check_states(probe, filled_at_load, std::size(filled_at_load), 1);
    failures += check_states(probe, filled_on_first_use, std::size(filled_on_first_use), 0);
    auto expm1 = reinterpret_cast<unary>(dlsym(h, "orv_kestle_expm1l"));
    if (!expm1) return 12;
    expm1(0.25L);
    if (probe("expm1.n") != 1 || probe("expm1.d") != 1) ++failures;
    auto next = reinterpret_cast<long double (*)(long double, long double)>(dlsym(h, "orv_kestle_nextafterl"));
    if (!next) return 13;
    next(0.0L, 1.0L);
    if (probe("smallest_value.m") != 1) ++failures;
    return failures ? 1 : 0;
  });
  EXPECT_EQ(rc, 0);
}

// errno and the exception flags as the loading thread had them: none raised,
// some raised, and with every exception unmasked (a trap ends the child).
TEST(LoadTime, LoadingLeavesErrnoAndFlagsUnchanged) {
  struct setting {
    int raised;
    bool unmasked;
  };
  for (const char* file : {KESTLE_LIBRARY_FILE, KESTLE_PROBE_FILE}) {
    for (const setting s : {setting{0, false}, setting{FE_OVERFLOW | FE_INVALID, false}, setting{0, true}}) {
      const int rc = in_child([file, s] {
        std::feclearexcept(FE_ALL_EXCEPT);
        std::feraiseexcept(s.raised);
        if (s.unmasked) feenableexcept(FE_ALL_EXCEPT);
        errno = 4242;
        void* h = dlopen(file, RTLD_NOW | RTLD_LOCAL);
        const int after = errno;
        fedisableexcept(FE_ALL_EXCEPT);
        const int flags = std::fetestexcept(FE_ALL_EXCEPT);
        if (!h) return std::fprintf(stderr, "%s\n", dlerror()), 10;
        if (after != 4242) return std::fprintf(stderr, "errno %d after loading\n", after), 1;
        if (flags != s.raised) return std::fprintf(stderr, "flags %#x after loading, %#x before\n", flags, s.raised), 2;
        return 0;
      });
      EXPECT_EQ(rc, 0) << file << ", flags raised " << s.raised << (s.unmasked ? ", exceptions unmasked" : "");
    }
  }
}

// Many threads make their first expm1 call at the same moment, behind a
// barrier, each with its own errno value: all get the single-threaded bits and
// keep their errno. Repeated in fresh processes, since the filling happens
// once per process.
TEST(LoadTime, FirstExpm1CallsFromManyThreadsAtOnce) {
  for (int round = 0; round < 20; ++round) {
    const int rc = in_child([] {
      void* h = dlopen(KESTLE_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
      if (!h) return 10;
      auto expm1 = reinterpret_cast<unary>(dlsym(h, "orv_kestle_expm1l"));
      if (!expm1) return 11;
      constexpr int threads = 32;
      const long double args[4] = {0.25L, -0.125L, 0x1p-40L, 0.4999L};
      pthread_barrier_t barrier;
      pthread_barrier_init(&barrier, nullptr, threads);
      std::vector<long double> got(threads);
      std::vector<int> err(threads);
      std::vector<std::thread> pool;
      for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
          errno = 1000 + t;
          pthread_barrier_wait(&barrier);
          got[t] = expm1(args[t % 4]);
          err[t] = errno;
        });
      }
      for (auto& th : pool) th.join();
      pthread_barrier_destroy(&barrier);
      int failures = 0;
      for (int t = 0; t < threads; ++t) {
        const long double want = expm1(args[t % 4]);
        if (std::memcmp(&got[t], &want, 10) != 0) {
          std::fprintf(stderr, "thread %d: %La, expected %La\n", t, got[t], want);
          ++failures;
        }
        if (err[t] != 1000 + t) {
          std::fprintf(stderr, "thread %d: errno %d, expected %d\n", t, err[t], 1000 + t);
          ++failures;
        }
      }
      return failures ? 1 : 0;
    });
    ASSERT_EQ(rc, 0) << "round " << round;
  }
}

// The filling of a table writes errno on every run here: each element's
// assignment sets EAGAIN, as the run-time's one-time guard does when its futex
// wait returns early under contention, which the threads above meet only now
// and then. The caller's errno must come back unchanged all the same.
struct errno_writing_value {
  long double v;
  static inline int assignments = 0;
  constexpr errno_writing_value(long double x = 0) : v(x) {}
  constexpr errno_writing_value(const errno_writing_value&) = default;
  errno_writing_value& operator=(const errno_writing_value& other) {
    v = other.v;
    errno = EAGAIN;
    ++assignments;
    return *this;
  }
};
struct errno_writing_source {
  static constexpr errno_writing_value values[3] = {1.0L, 2.0L, 3.0L};
};

TEST(LoadTime, FillingATableKeepsTheCallersErrno) {
  using table = orv_kestle::math::tools::runtime_table<errno_writing_source>;
  ASSERT_FALSE(table::filled());
  errno = 4242;
  const auto& values = table::get();
  const int after_fill = errno;
  EXPECT_EQ(errno_writing_value::assignments, 3);  // the fill ran, writing EAGAIN
  EXPECT_EQ(after_fill, 4242);
  EXPECT_EQ(values[2].v, 3.0L);
  errno = 77;
  EXPECT_EQ(&table::get(), &values);
  EXPECT_EQ(errno, 77);
}

}  // namespace
