// Every function on every exponent of the 80-bit format: both signs, the
// integer bit set and clear (so unnormals, pseudo-denormals, pseudo-infinities
// and pseudo-NaNs are all met), under a few fraction patterns. Whatever the
// encoding, a call returns, leaves errno as it was or sets EDOM or ERANGE,
// gives the library's NaN with every EDOM, and tgamma and lgamma leave the
// caller's exception flags as they found them.
#include <gtest/gtest.h>

#include <cerrno>
#include <cfenv>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

#include "fixtures/fp_test.hpp"
#include "support/function_table.hpp"

namespace {

using kestle_test::all_functions;
using kestle_test::function_entry;
using kestle_test::long_double_of;
using kestle_test::result_bits;

// Fraction patterns (the 63 bits below the integer bit): none, the lowest, the
// highest (quiet bit of a NaN), all, alternating, and one irregular pattern.
const std::uint64_t fractions[] = {
    0x0000000000000000ull, 0x0000000000000001ull, 0x4000000000000000ull,
    0x7FFFFFFFFFFFFFFFull, 0x2AAAAAAAAAAAAAAAull, 0x1D3A7C0F5E9B2461ull,
};
constexpr std::uint64_t integer_bit = 0x8000000000000000ull;

// Second arguments of the two-argument functions, cycled through the sweep; the
// swept value also goes second, with these first.
const long double partners[] = {
    0.0L, -0.0L, 1.0L, -1.0L, __builtin_infl(), -__builtin_infl(), __builtin_nanl(""),
    1.18973149535723176502e+4932L, 0x1p-16445L, long_double_of(0x0000, integer_bit),  // a pseudo-denormal
    long_double_of(0x3FFF, 0x4000000000000000ull),                                    // an unnormal
};
constexpr std::size_t partner_count = sizeof partners / sizeof partners[0];

const int exception_flags[] = {FE_INVALID, FE_DIVBYZERO, FE_OVERFLOW, FE_UNDERFLOW, FE_INEXACT};

// The flags raised before a guarded call: a subset chosen by n.
int flag_subset(std::uint64_t n) {
  int flags = 0;
  for (int i = 0; i < 5; ++i) {
    if ((n >> i) & 1) flags |= exception_flags[i];
  }
  return flags;
}

struct failures {
  std::size_t count = 0;
  std::string examples;  // the first few, for the message
  void add(const function_entry& f, long double x, long double y, const std::string& what) {
    if (++count > 4) return;
    std::ostringstream s;
    s << "\n  " << f.name << "(" << kestle_test::describe(x);
    if (f.arity == 2) s << ", " << kestle_test::describe(y);
    s << "): " << what;
    examples += s.str();
  }
};

constexpr int sentinel = 4242;

// One call with every check; returns nothing, records what fails.
void check_call(const function_entry& f, long double x, long double y, std::uint64_t n, failures& bad) {
  int flags_before = 0;
  if (f.guards_flags) {
    std::feclearexcept(FE_ALL_EXCEPT);
    flags_before = flag_subset(n);
    std::feraiseexcept(flags_before);
    flags_before = std::fetestexcept(FE_ALL_EXCEPT);
  }
  errno = sentinel;
  const result_bits r = f.call(x, y);
  const int err = errno;
  const int flags_after = f.guards_flags ? std::fetestexcept(FE_ALL_EXCEPT) : 0;

  if (!kestle_test::allowed_errno(err, sentinel)) {
    bad.add(f, x, y, "errno " + std::to_string(err));
  } else if (!f.writes_errno && err != sentinel) {
    bad.add(f, x, y, std::string("errno set to ") + kestle_test::errno_name(err));
  }
  if (err == EDOM && f.kind == kestle_test::result_kind::real && !kestle_test::is_report_nan(r)) {
    bad.add(f, x, y, "EDOM with a result other than the library's NaN");
  }
  if (flags_after != flags_before) {
    char text[64];
    std::snprintf(text, sizeof text, "flags 0x%02x before, 0x%02x after", flags_before, flags_after);
    bad.add(f, x, y, text);
  }
}

TEST(HostileEncodingSweep, EveryExponentBothSignsIntegerBitSetAndClear) {
  std::size_t encodings = 0, calls = 0;
  for (const function_entry& f : all_functions) {
    failures bad;
    std::uint64_t n = 0;
    for (unsigned sign_exponent = 0; sign_exponent <= 0xFFFF; ++sign_exponent) {
      for (const std::uint64_t top : {std::uint64_t{0}, integer_bit}) {
        for (std::uint64_t fraction : fractions) {
          const long double x = long_double_of(static_cast<std::uint16_t>(sign_exponent), top | fraction);
          const long double p = partners[n % partner_count];
          check_call(f, x, p, n, bad);
          ++calls;
          if (f.arity == 2) {
            check_call(f, p, x, n + 1, bad);
            ++calls;
          }
          ++n;
        }
      }
    }
    encodings = n;
    EXPECT_EQ(bad.count, 0u) << f.name << ": " << bad.count << " failing calls" << bad.examples;
  }
  std::feclearexcept(FE_ALL_EXCEPT);
  std::printf("[ hostile  ] %zu encodings per function, %zu functions, %zu calls\n", encodings,
              kestle_test::function_count, calls);
}

}  // namespace
