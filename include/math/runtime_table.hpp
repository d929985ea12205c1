// Coefficient tables filled once at run time.
//
// Each table is a function-local static of the core, filled on its first
// request under the C++ run-time's thread-safe one-time initialisation. For
// long double, the only type the library instantiates, the filling only
// copies constants; what it costs is the one-time guard, which the load-time
// initializers (load_time.hpp) take while the library loads, so that calls
// find the tables filled.
//
// A table's values are the constant array `values` of a source type. The table
// proper is a function-local static copied from it on first request, under the
// C++ run-time's thread-safe one-time initialisation; the load-time
// initializers request the tables of their family so that most are filled
// before any caller runs. After filling, a request costs one acquire load and
// a branch: the address of the filled table is published in an atomic that is
// constant-initialised to null, so the hot path never enters the guard.
//
// The slow path keeps the caller's errno: under contention the run-time's
// guard waits on a futex, and a wait that returns early leaves EAGAIN in
// errno. The library writes errno only with EDOM or ERANGE.
#pragma once

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <type_traits>

namespace orv_kestle {
namespace math {
namespace tools {

template <class Source>
class runtime_table {
 public:
  using array_type = std::remove_cv_t<decltype(Source::values)>;

  static const array_type& get() noexcept {
    const array_type* table = published_.load(std::memory_order_acquire);
    return table ? *table : fill();
  }

  // Whether the table has been filled; for the load-time tests.
  static bool filled() noexcept { return published_.load(std::memory_order_acquire) != nullptr; }

  // The filled table, or null before the first get(): for a hot path that
  // leaves the filling to a slower one and so holds nothing across a call.
  static const array_type* if_filled() noexcept { return published_.load(std::memory_order_acquire); }

 private:
  struct storage {
    array_type values;
    storage() noexcept {
      for (std::size_t i = 0; i < std::extent<array_type>::value; ++i) values[i] = Source::values[i];
    }
  };

  [[gnu::noinline, gnu::cold]] static const array_type& fill() noexcept {
    const int saved = errno;
    static const storage table;
    published_.store(&table.values, std::memory_order_release);
    errno = saved;
    return table.values;
  }

  static std::atomic<const array_type*> published_;
};

template <class Source>
std::atomic<const typename runtime_table<Source>::array_type*> runtime_table<Source>::published_{nullptr};

}  // namespace tools
}  // namespace math
}  // namespace orv_kestle
