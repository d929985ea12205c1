// Every exported function behind one calling shape, for the checks that call
// them all: the thread stress, the hostile-encoding sweep, the allocation
// count, the equivalence tool and the fuzz target. A view of the catalogue
// (support/catalogue.hpp), header-only and free of gtest, so the fuzz target,
// built with clang from the library sources, shares it.
#pragma once

#include <cerrno>
#include <cstdint>
#include <iterator>

#include "math/fp_bits.hpp"
#include "support/catalogue.hpp"

namespace kestle_test {

using kestle_catalogue::bits_of;
using kestle_catalogue::bits_of_integer;
using kestle_catalogue::function_entry;
using kestle_catalogue::result_bits;
using kestle_catalogue::result_kind;

inline long double long_double_of(std::uint16_t sign_exponent, std::uint64_t significand) {
  return orv_kestle::math::fp::from_bits(sign_exponent, significand);
}

// The NaN of the domain and pole reports.
constexpr std::uint16_t report_nan_sign_exponent = 0x7FFF;
constexpr std::uint64_t report_nan_significand = 0xC000000000000000ull;
inline bool is_report_nan(const result_bits& r) {
  return r.high == report_nan_sign_exponent && r.low == report_nan_significand;
}

namespace ok = orv_kestle::math::tr1;

// Sorted by name; the classification templates share their source file.
inline const auto& all_functions = kestle_catalogue::functions;

constexpr std::size_t function_count = std::size(kestle_catalogue::functions);

// The errno values a call may leave: its caller's (untouched), EDOM or ERANGE.
inline bool allowed_errno(int after, int before) { return after == before || after == EDOM || after == ERANGE; }

}  // namespace kestle_test
