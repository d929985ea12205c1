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
// A table of long double values also holds each value split into two
// doubles (tools::split_long_double), which the hot paths load instead of the
// 80-bit value: split() is that form of the table. The compiler makes the
// split (the rest of a value rounded to double has at most 11 bits, so both
// halves are exact doubles), and the sum that rebuilds a value is exact with
// the 64-bit precision under which the library computes.
//
// The slow path keeps the caller's errno: under contention the run-time's
// guard waits on a futex, and a wait that returns early leaves EAGAIN in
// errno. The library writes errno only with EDOM or ERANGE.
#pragma once

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <type_traits>

#include "math/tools.hpp"

namespace orv_kestle {
namespace math {
namespace tools {

template <class Source>
class runtime_table {
 public:
  using array_type = std::remove_cv_t<decltype(Source::values)>;

  using element_type = std::remove_extent_t<array_type>;
  static constexpr std::size_t size = std::extent<array_type>::value;
  using split_type = split_long_double[size];

  static const array_type& get() noexcept {
    const storage* table = published_.load(std::memory_order_acquire);
    return table ? table->values : fill().values;
  }

  // The table as pairs of doubles, each pair summing to its value exactly.
  static const split_type& split() noexcept {
    static_assert(std::is_same<element_type, long double>::value, "a split table holds long double values");
    const storage* table = published_.load(std::memory_order_acquire);
    return table ? table->pairs : fill().pairs;
  }

  // get() or split(), chosen by the caller's template.
  template <bool Split>
  static decltype(auto) table() noexcept {
    if constexpr (Split) {
      return split();
    } else {
      return get();
    }
  }

  // Whether the table has been filled; for the load-time tests.
  static bool filled() noexcept { return published_.load(std::memory_order_acquire) != nullptr; }

  // The filled table, or null before the first get(): for a hot path that
  // leaves the filling to a slower one and so holds nothing across a call.
  static const array_type* if_filled() noexcept {
    const storage* table = published_.load(std::memory_order_acquire);
    return table ? &table->values : nullptr;
  }
  static const split_type* split_if_filled() noexcept {
    static_assert(std::is_same<element_type, long double>::value, "a split table holds long double values");
    const storage* table = published_.load(std::memory_order_acquire);
    return table ? &table->pairs : nullptr;
  }

 private:
  // The split of the source values, made by the compiler: made at run time,
  // its roundings to double would raise inexact in the call that fills the
  // table.
  struct split_array {
    split_type pairs;
  };
  static constexpr split_array split_of_source() noexcept {
    split_array a{};
    if constexpr (std::is_same<element_type, long double>::value) {
      for (std::size_t i = 0; i < size; ++i) {
        a.pairs[i].hi = static_cast<double>(Source::values[i]);
        a.pairs[i].lo = static_cast<double>(Source::values[i] - a.pairs[i].hi);
      }
    }
    return a;
  }

  struct storage {
    array_type values;
    split_type pairs;
    storage() noexcept {
      static constexpr split_array split = split_of_source();
      for (std::size_t i = 0; i < size; ++i) {
        values[i] = Source::values[i];
        pairs[i] = split.pairs[i];
      }
    }
  };

  [[gnu::noinline, gnu::cold]] static const storage& fill() noexcept {
    const int saved = errno;
    static const storage table;
    published_.store(&table, std::memory_order_release);
    errno = saved;
    return table;
  }

  static std::atomic<const storage*> published_;
};

template <class Source>
std::atomic<const typename runtime_table<Source>::storage*> runtime_table<Source>::published_{nullptr};

}  // namespace tools
}  // namespace math
}  // namespace orv_kestle
