/*
 * Measures functions against MPFR by cutting each regime's samples into chunk jobs, timing a short
 * run per regime for the progress estimate, running the jobs on a thread pool and merging the
 * chunks. The plan is built once and then only read; its flattened regime index ties together
 * costs, job lists and chunk counters. Each job fills its own result slot, and a mutex guards just
 * the progress state. The final merge follows job order, not completion order, so the thread count
 * does not alter the statistics. Single arguments are measured apart from this, on the calling
 * thread.
 */
#include "runner.hpp"

#include <mpfr.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "report.hpp"
#include "support/mpfr_oracle.hpp"

namespace accuracy {

std::vector<measured_function> report_functions() {
  std::vector<measured_function> out;
  for (const function_entry& f : kestle_catalogue::functions) {
    if (!f.measured()) continue;
    // The entry and its regimes are kept as pointers, so the catalogue must outlive the list.
    measured_function m{&f, {}};
    for (const regime& r : f) {
      if (r.reported) m.regimes.push_back(&r);
    }
    // A measured function with no reported regime stays in the list and gets an empty row of
    // results in run().
    out.push_back(std::move(m));
  }
  std::sort(out.begin(), out.end(), [](const measured_function& a, const measured_function& b) {
    return a.entry->position < b.entry->position;
  });
  return out;
}

// The errors 0.5, -0.75 and NaN leave max infinite, sum 1.25, finite 2 and nonfinite 1.
void side_stats::add(double err, bool is_correct, const sample& s, double abs_err) {
  // NaN would fail the comparison below and vanish from the maximum, so it counts as an infinite
  // error.
  const double a = std::isnan(err) ? INFINITY : std::fabs(err);
  // As max starts at -1, even an error of 0 records its sample; the strict comparison keeps the
  // earliest of equal errors.
  if (a > max) {
    max = a;
    worst = s;
  }
  if (std::isfinite(a)) {
    sum += a;
    ++finite;
  } else {
    ++nonfinite;
  }
  if (is_correct) ++correct;
  // Regimes without absolute errors pass -1, which never exceeds the initial -1, so worst_abs
  // stays untouched.
  if (abs_err > max_abs) {
    max_abs = abs_err;
    worst_abs = s;
  }
}

// Merging into a default side_stats copies the other side's figures, and merging an empty one
// changes nothing, since its maxima are -1 and its counts 0.
void side_stats::merge(const side_stats& o) {
  if (o.max > max) {
    max = o.max;
    worst = o.worst;
  }
  if (o.max_abs > max_abs) {
    max_abs = o.max_abs;
    worst_abs = o.worst_abs;
  }
  sum += o.sum;
  finite += o.finite;
  correct += o.correct;
  nonfinite += o.nonfinite;
}

namespace {

// The regime index counts within the function's own list; plan::flat turns it into the flattened
// index.
struct job {
  std::size_t function, regime;
  std::uint64_t first, count;  // sample indices [first, first + count), one chunk
};

// Plain == would call two NaNs different and +0 equal to -0; here any two NaNs match and zeros
// must agree in sign.
bool same_value(long double a, long double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

regime_result run_job(const function_entry& f, const regime& r, std::uint64_t seed, std::uint64_t first,
                      std::uint64_t count, std::uint64_t plot_points) {
  regime_result out;
  // Tracks the index of the current sample, which relies on the callback running once per sample
  // in index order. With first 1000, count 1000 and plot_points 1500, this chunk keeps points for
  // its first 500 samples.
  std::uint64_t i = first;
  kestle_catalogue::for_each_sample(f, r, seed, first, count, [&](const sample& s) {
    const kestle_test::exact v = kestle_test::exact_of(f.exact, s.x, s.y);
    const long double rounded = kestle_test::correctly_rounded(v);
    const long double ours = kestle_catalogue::real_of(f.call(s.x, s.y));
    const long double platform = kestle_catalogue::real_of(f.platform(s.x, s.y));
    const double e_ours = kestle_test::ulp_error(ours, v);
    const double e_platform = kestle_test::ulp_error(platform, v);
    const double a_ours = r.absolute ? kestle_test::abs_error(ours, v) : -1;
    const double a_platform = r.absolute ? kestle_test::abs_error(platform, v) : -1;
    out.ours.add(e_ours, same_value(ours, rounded), s, a_ours);
    out.platform.add(e_platform, same_value(platform, rounded), s, a_platform);
    if (i++ < plot_points) out.points.push_back({s.t, e_ours, e_platform});
  });
  return out;
}

// Runs jobs [0, count) on `threads` threads: each thread takes the next job
// until none is left.
template <class Work>
void on_pool(unsigned threads, std::size_t count, Work work) {
  // The atomic post-increment hands each index to exactly one thread; a thread stops at the first
  // index that is not below count.
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    for (std::size_t k; (k = next++) < count;) work(k);
    // MPFR's caches are per thread when it is built with thread-local storage, so each thread must
    // free its own before it ends.
    mpfr_free_cache();
  };
  std::vector<std::thread> pool;
  for (unsigned i = 0; i < threads; ++i) pool.emplace_back(worker);
  // The workers refer to next, count and work in this frame, so they must all end before it
  // returns.
  for (auto& t : pool) t.join();
}

}  // namespace

namespace {

// The work: every regime of every function, flattened, and its chunks of
// samples as jobs. Each chunk has its own generator, so the thread count does
// not change which arguments are drawn.
struct plan {
  std::vector<job> jobs;
  std::vector<std::vector<std::size_t>> jobs_of;  // per flattened regime
  // With 2, 0 and 3 regimes in three functions the bases are 0, 2 and 2, so regime 1 of the third
  // function has flattened index 3.
  std::vector<std::size_t> regime_base;           // index of (f, 0) in the flattened regimes
  std::vector<std::size_t> function_of;           // of each flattened regime
  std::vector<const regime*> regimes;             // the flattened regimes
  std::size_t flat(const job& j) const { return regime_base[j.function] + j.regime; }
};

plan plan_jobs(const std::vector<measured_function>& functions, std::uint64_t samples) {
  const std::uint64_t chunk = kestle_catalogue::chunk_size;
  plan p;
  for (std::size_t fi = 0; fi < functions.size(); ++fi) {
    p.regime_base.push_back(p.regimes.size());
    for (std::size_t ri = 0; ri < functions[fi].regimes.size(); ++ri) {
      p.jobs_of.emplace_back();
      // If the chunk size were 1000, 2500 samples would give chunks starting at 0, 1000 and 2000,
      // the last with 500 samples. Jobs are listed in ascending order of first, which the merge
      // depends on.
      for (std::uint64_t first = 0; first < samples; first += chunk) {
        p.jobs_of.back().push_back(p.jobs.size());
        p.jobs.push_back({fi, ri, first, std::min(chunk, samples - first)});
      }
      p.function_of.push_back(fi);
      p.regimes.push_back(functions[fi].regimes[ri]);
    }
  }
  return p;
}

// A short run of each regime gives its cost per argument, so that the
// estimate of the time left weighs a gamma sample above a cube root.
std::vector<double> calibrate(const std::vector<measured_function>& functions, const plan& p, std::uint64_t seed,
                              unsigned threads) {
  std::vector<double> cost(p.regimes.size(), 1.0);
  // Each call writes only element k of cost, so the threads need no lock.
  on_pool(threads, p.regimes.size(), [&](std::size_t k) {
    const auto start = std::chrono::steady_clock::now();
    run_job(*functions[p.function_of[k]].entry, *p.regimes[k], seed ^ 0xca11b4a7e, 0, 64, 0);
    // The divisor must match the 64 samples requested above; the small addend keeps the cost above
    // zero even if the clock shows no time passing.
    cost[k] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 64 + 1e-9;
    // Frees the cached constants now, so the next regime timed on this thread does not profit from
    // them.
    mpfr_free_cache();
  });
  return cost;
}

// Runs every job on the pool while this thread reports progress: a line per
// finished regime, and a heartbeat during long ones.
std::vector<regime_result> run_jobs(const std::vector<measured_function>& functions, const plan& p,
                                    const std::vector<double>& cost, const run_settings& settings, unsigned threads) {
  double total_weight = 0;
  for (const job& j : p.jobs) total_weight += cost[p.flat(j)] * static_cast<double>(j.count);

  // Sized before the threads start, so slots never move; each job writes its own slot without the
  // lock.
  std::vector<regime_result> results(p.jobs.size());
  std::vector<std::size_t> left(p.regimes.size());  // chunks still to run, under m
  for (std::size_t k = 0; k < p.regimes.size(); ++k) left[k] = p.jobs_of[k].size();
  std::mutex m;
  std::condition_variable changed;
  double done_weight = 0;
  std::vector<std::size_t> finished;  // regimes in order of completion, not yet announced

  const auto start = std::chrono::steady_clock::now();
  // on_pool blocks until its workers end, so it gets a thread of its own and leaves this one free
  // to print.
  std::thread pool([&] {
    on_pool(threads, p.jobs.size(), [&](std::size_t k) {
      const job& j = p.jobs[k];
      results[k] = run_job(*functions[j.function].entry, *p.regimes[p.flat(j)], settings.seed, j.first, j.count,
                           settings.plot_points);
      std::lock_guard<std::mutex> lock(m);
      done_weight += cost[p.flat(j)] * static_cast<double>(j.count);
      // The decrement happens under the lock, so just one job sees the count reach zero and each
      // regime is queued once, after all its chunks are stored.
      if (--left[p.flat(j)] == 0) finished.push_back(p.flat(j));
      changed.notify_one();
    });
  });

  std::size_t announced = 0;
  auto last_line = std::chrono::steady_clock::now();
  std::unique_lock<std::mutex> lock(m);
  while (announced < p.regimes.size()) {
    // No predicate is needed: the loop rechecks the shared state after any wake-up, and the
    // one-second timeout lets the heartbeat run when nothing finishes. The lock is released only
    // during this wait.
    changed.wait_for(lock, std::chrono::seconds(1));
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // After 10 s with 2 of 10 units of weight done, this gives 10 * 8 / 2 = 40 s. Only the ratio
    // of weights matters, so the thread count needs no correction; before the first job ends the
    // estimate is 0.
    const double left_s = done_weight > 0 ? elapsed * (total_weight - done_weight) / done_weight : 0;
    for (; !finished.empty(); finished.erase(finished.begin())) {
      const std::size_t flat = finished.front();
      side_stats ours, platform;
      // These slots can be read while other jobs still run: their writers took the mutex after
      // storing them, and this thread holds it now.
      for (std::size_t k : p.jobs_of[flat]) {
        ours.merge(results[k].ours);
        platform.merge(results[k].platform);
      }
      ++announced;
      std::fprintf(stderr, "[%zu/%zu] %-7s %-48s max %s ulp (platform %s)   %s elapsed, about %s left\n", announced,
                   p.regimes.size(), functions[p.function_of[flat]].entry->stem, p.regimes[flat]->name,
                   ulps(ours.max).c_str(), ulps(platform.max).c_str(), duration(elapsed).c_str(),
                   duration(left_s).c_str());
      last_line = std::chrono::steady_clock::now();
    }
    if (std::chrono::steady_clock::now() - last_line > std::chrono::seconds(15)) {
      std::fprintf(stderr, "        %.1f%% done, %s elapsed, about %s left\n", 100 * done_weight / total_weight,
                   duration(elapsed).c_str(), duration(left_s).c_str());
      last_line = std::chrono::steady_clock::now();
    }
  }
  lock.unlock();
  // The pool refers to this function's locals, so it must be joined before results is returned.
  pool.join();
  return results;
}

}  // namespace

run_result run(const std::vector<measured_function>& functions, const run_settings& settings) {
  // hardware_concurrency may return 0 when the number is unknown; the maximum then gives one
  // thread.
  unsigned threads = settings.threads ? settings.threads : std::max(1u, std::thread::hardware_concurrency());
  // Settled before calibrate, which already calls MPFR from the pool.
  if (threads > 1 && !mpfr_buildopt_tls_p()) {
    std::fprintf(stderr, "accuracy: this MPFR keeps its state in globals; running on one thread\n");
    threads = 1;
  }
  const plan p = plan_jobs(functions, settings.samples);
  const std::vector<double> cost = calibrate(functions, p, settings.seed, threads);
  std::fprintf(stderr, "accuracy: %zu functions, %zu regimes, %" PRIu64 " arguments each, seed %" PRIu64
                       ", %u threads\n",
               functions.size(), p.regimes.size(), settings.samples, settings.seed, threads);

  // Started after the calibration, so the reported seconds cover neither that nor the merge below.
  const auto start = std::chrono::steady_clock::now();
  const std::vector<regime_result> results = run_jobs(functions, p, cost, settings, threads);
  run_result out;
  out.threads = threads;
  out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  // The chunks of each regime merged in order.
  out.results.resize(functions.size());
  for (std::size_t fi = 0; fi < functions.size(); ++fi) {
    out.results[fi].resize(functions[fi].regimes.size());
    for (std::size_t ri = 0; ri < functions[fi].regimes.size(); ++ri) {
      regime_result& r = out.results[fi][ri];
      // Ascending job order puts the plot points in sample order, lets the earliest of equal
      // maxima win, and adds the floating-point sums in the same order on every run.
      for (std::size_t k : p.jobs_of[p.regime_base[fi] + ri]) {
        r.ours.merge(results[k].ours);
        r.platform.merge(results[k].platform);
        r.points.insert(r.points.end(), results[k].points.begin(), results[k].points.end());
      }
    }
  }
  return out;
}

// lgamma's largest error away from its negative roots lies on (-20, -2),
// which the summary leaves out (it is sampled there with the roots): two of
// its points, between the roots -2.74768 and -2.45702.
const single_argument single_arguments[] = {
    {"lgamma", -2.7094813323320741105L, "between the roots -2.74768 and -2.45702"},
    {"lgamma", -2.5L, "between the roots -2.74768 and -2.45702, a half-integer"},
};
const std::size_t single_argument_count = sizeof single_arguments / sizeof single_arguments[0];

std::vector<single_result> measure_single_arguments(const std::vector<measured_function>& functions) {
  std::vector<single_result> out;
  // The points form the outer loop, so results follow the list's order; a point whose function is
  // not among those given yields no result.
  for (std::size_t i = 0; i < single_argument_count; ++i) {
    const single_argument& a = single_arguments[i];
    for (const measured_function& m : functions) {
      const function_entry& f = *m.entry;
      if (std::string(f.stem) != a.stem) continue;
      const kestle_test::exact v = kestle_test::exact_of(f.exact, a.x, 0);
      const long double ours = kestle_catalogue::real_of(f.call(a.x, 0));
      out.push_back({&a, ours, kestle_test::correctly_rounded(v), kestle_test::ulp_error(ours, v),
                     kestle_test::ulp_error(kestle_catalogue::real_of(f.platform(a.x, 0)), v)});
    }
  }
  // No pool is involved here, so the calling thread frees its own cache.
  mpfr_free_cache();
  return out;
}

}  // namespace accuracy
