// The inline exact operations give the C library's bits and errno for every
// encoding: floor, ceil, frexp, ldexp, and the integral conversion.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

#include "math/exact_ops.hpp"
#include "math/fpclassify.hpp"
#include "fixtures/fp_test.hpp"

namespace fp = orv_kestle::math::fp;
using kestle_test::describe;
using kestle_test::from_encoding;
using bits = orv_kestle::math::fp::x87_bits;

namespace {

// Random encodings of every kind: all exponents (both signs), integer bit set
// or clear, random or sparse fractions; plus the values near integers that
// decide floor and ceil.
std::vector<long double> encodings() {
  std::vector<long double> out;
  kestle_test::sampler s(0xE7AC7);
  for (int i = 0; i < 200000; ++i) {
    std::uint16_t se = static_cast<std::uint16_t>(s.bits());
    if (i % 4 == 0)
      se = static_cast<std::uint16_t>((se & bits::sign_mask) | (bits::exponent_bias + s.bits() % 80));  // 1..2^80
    std::uint64_t sig = s.bits();
    if (i % 3 == 0) sig &= ~(std::uint64_t(-1) >> (s.bits() % 64));  // few low bits
    if (i % 7 == 0) sig &= ~bits::integer_bit_mask;                  // integer bit clear
    out.push_back(from_encoding(se, sig));
  }
  for (long double x : {0.0L, -0.0L, 0.5L, -0.5L, 1.0L, -1.0L, 2.5L, -2.5L, 0x1p63L, -0x1p63L, 0x1p64L,
                        0x1.fffffffffffffffep62L, -0x1.fffffffffffffffep62L, 0x1p-16445L, -0x1p-16445L,
                        std::numeric_limits<long double>::max(), std::numeric_limits<long double>::infinity(),
                        -std::numeric_limits<long double>::infinity(), std::numeric_limits<long double>::quiet_NaN(),
                        std::numeric_limits<long double>::signaling_NaN()}) {
    out.push_back(x);
  }
  return out;
}

template <class F, class G>
void compare_unary(const char* name, F ours, G theirs) {
  int mismatches = 0;
  for (long double x : encodings()) {
    errno = 0;
    const long double want = theirs(x);
    const int want_err = errno;
    errno = 0;
    const long double got = ours(x);
    const int got_err = errno;
    if (!kestle_test::same_encoding("", "", got, want) || got_err != want_err) {
      if (++mismatches <= 5) {
        ADD_FAILURE() << name << "(" << describe(x) << ") = " << describe(got) << " errno " << got_err
                      << ", the C library gives " << describe(want) << " errno " << want_err;
      }
    }
  }
  EXPECT_EQ(mismatches, 0) << name;
}

TEST(ExactOps, FloorAndCeilMatchTheCLibrary) {
  compare_unary("floor", fp::floor, [](long double x) { return ::floorl(x); });
  compare_unary("ceil", fp::ceil, [](long double x) { return ::ceill(x); });
}

TEST(ExactOps, FrexpMatchesTheCLibrary) {
  compare_unary("frexp value", [](long double x) { int e; return fp::frexp(x, &e); },
                [](long double x) { int e; return ::frexpl(x, &e); });
  for (long double x : encodings()) {
    int mine = 0, theirs = 0;
    fp::frexp(x, &mine);
    ::frexpl(x, &theirs);
    ASSERT_EQ(mine, theirs) << describe(x);
  }
}

TEST(ExactOps, LdexpMatchesTheCLibraryIncludingErrno) {
  kestle_test::sampler s(77);
  const int ks[] = {0, 1, -1, 64, -64, 128, -128, 16383, -16383, 16446, -16446, 40000, -40000};
  for (int k : ks) {
    SCOPED_TRACE(k);
    compare_unary("ldexp", [k](long double x) { return fp::ldexp(x, k); },
                  [k](long double x) { return ::ldexpl(x, k); });
  }
  for (int i = 0; i < 100000; ++i) {
    const long double x = from_encoding(static_cast<std::uint16_t>(s.bits()), s.bits() | (1ull << 63));
    const int k = static_cast<int>(s.bits() % 65536) - 32768;
    errno = 0;
    const long double want = ::ldexpl(x, k);
    const int want_err = errno;
    errno = 0;
    const long double got = fp::ldexp(x, k);
    ASSERT_SAME_BITS(got, want) << " k " << k;
    ASSERT_EQ(errno, want_err) << describe(x) << " k " << k;
  }
}

}  // namespace

namespace {

// signbit and copysign read the sign of x converted to double; the library
// reads it from the encoding. Both must agree on every encoding.
TEST(ExactOps, SignReadFromTheEncodingIsTheSignOfTheDoubleConversion) {
  for (long double x : encodings()) {
    // Through a volatile: the conversion itself must happen. Without it clang
    // folds signbit((double)x) into the sign bit of x, which differs from the
    // conversion's for the encodings the x87 rejects.
    const volatile double d = static_cast<double>(x);
    ASSERT_EQ(orv_kestle::math::detail::double_sign_bit(x), std::signbit(d)) << describe(x);
  }
}

}  // namespace
