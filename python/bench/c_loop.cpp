// The library's per-call cost in the ufuncs' setting, without numpy: a plain
// loop out[i] = f(x[i]) (or f(x[i], y[i])) over the same contiguous arrays
// the benchmark hands a ufunc, timed with the monotonic clock.
//
//   kestle_py_c_loop FUNCTION N < arguments, then one line per pass
//
// reads N long doubles (16 bytes each, numpy's layout) for x, and N more for
// y if FUNCTION takes two; then, for every line that follows on its input,
// makes one pass over them and prints its time in ns per element, so that
// the benchmark can alternate its passes with the ufunc's. The calls are direct, independent and
// store their results, as the ufunc's loop does; what the ufunc adds on top
// is its own loop: the errno and argument checks and numpy's dispatch.
#include <cfenv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

#include <sys/mman.h>

#include "orv_kestle_math_c99l.h"

namespace {

// Memory as numpy allocates a large array on Linux: asking for huge pages
// (numpy madvises MADV_HUGEPAGE for allocations of 4 MiB and more), so that
// both sides see the same translation costs.
template <class T>
struct huge_array {
  T* data = nullptr;
  std::size_t n = 0;
  explicit huge_array(std::size_t count) : n(count) {
    const std::size_t page = std::size_t{1} << 21;
    const std::size_t bytes = (count * sizeof(T) + page - 1) / page * page;
    data = static_cast<T*>(std::aligned_alloc(page, bytes));
    if (!data) std::abort();
    madvise(data, bytes, MADV_HUGEPAGE);
    std::memset(static_cast<void*>(data), 0, bytes);
  }
  ~huge_array() { std::free(data); }
  huge_array(const huge_array&) = delete;
  huge_array& operator=(const huge_array&) = delete;
  T& operator[](std::size_t i) { return data[i]; }
  const T& operator[](std::size_t i) const { return data[i]; }
  std::size_t size() const { return n; }
};
using values = huge_array<long double>;

namespace tr1 = orv_kestle::math::tr1;

// One pass per line of input, each timed on its own.
template <class Pass>
void serve(Pass pass, std::size_t n) {
  char line[16];
  while (std::fgets(line, sizeof line, stdin)) {
    const auto start = std::chrono::steady_clock::now();
    pass();
    const auto stop = std::chrono::steady_clock::now();
    std::printf("%.4f\n", std::chrono::duration<double, std::nano>(stop - start).count() / static_cast<double>(n));
    std::fflush(stdout);
  }
}

bool read_values(values& v) { return std::fread(v.data, sizeof(long double), v.size(), stdin) == v.size(); }

// numpy's bool is one byte.
template <class T>
using stored_t = std::conditional_t<std::is_same<T, bool>::value, unsigned char, T>;

// Reads y for a function of two arguments, then serves the passes.
template <class R, int arity, class F>
void time_call(F f, const values& x, values& y) {
  huge_array<R> out(x.size());
  if constexpr (arity == 1) {
    serve(
        [&] {
          for (std::size_t i = 0; i < x.size(); i++) out[i] = static_cast<R>(f(x[i]));
        },
        x.size());
  } else {
    if (!read_values(y)) std::exit(1);
    serve(
        [&] {
          for (std::size_t i = 0; i < x.size(); i++) out[i] = f(x[i], y[i]);
        },
        x.size());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FUNCTION N < arguments\n", argv[0]);
    return 2;
  }
  const std::string name = argv[1];
  const std::size_t n = std::strtoul(argv[2], nullptr, 10);
  values x(n), y(n);
  if (!read_values(x)) return 1;
  // The exception flags as the benchmarks of bench/ set them: inexact alone,
  // as in a program that has done some arithmetic (the flag guard of tgamma
  // and lgamma costs more or less depending on them).
  std::feclearexcept(FE_ALL_EXCEPT);
  std::feraiseexcept(FE_INEXACT);

  // Every function of the package's table (python/ext/functions.def); a
  // bool result is stored as numpy stores it, one byte each.
#define KESTLE_PY_REAL(stem, arity, check, identity) \
  if (name == #stem) return time_call<long double, arity>(orv_kestle_##stem##l, x, y), 0;
#define KESTLE_PY_SELECT(stem, identity) KESTLE_PY_REAL(stem, 2, , )
#define KESTLE_PY_INTEGER(stem, c_type, npy_type) \
  if (name == #stem) return time_call<c_type, 1>(orv_kestle_##stem##l, x, y), 0;
#define KESTLE_PY_CLASSIFY(stem, c_type, npy_type) \
  if (name == #stem) return time_call<stored_t<c_type>, 1>(tr1::stem<long double>, x, y), 0;
#include "functions.def"
  std::fprintf(stderr, "%s: unknown function %s\n", argv[0], name.c_str());
  return 2;
}
