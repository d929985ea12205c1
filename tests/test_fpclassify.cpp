// Classification, copysign, fmax and fmin: every class boundary, the x87
// encodings outside the canonical set, signed zeros and NaN arguments, and a
// sweep of random encodings against a model of how the x87 reads them.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdint>

#include "math/fp_bits.hpp"
#include "orv_kestle_math_c99l.h"
#include "fixtures/fp_test.hpp"

namespace tr1 = orv_kestle::math::tr1;
using bits = orv_kestle::math::fp::x87_bits;
using kestle_test::describe;
using kestle_test::from_encoding;
using kestle_test::sign_exponent_of;
using kestle_test::significand_of;

namespace {

using kestle_test::errno_sentinel;

using kestle_test::inf;
const long double max_finite = kestle_test::max_ld;
using kestle_test::min_normal;
const long double max_denormal = from_encoding(0x0000, 0x7FFFFFFFFFFFFFFFull);
using kestle_test::min_denormal;
const long double qnan = kestle_test::library_nan;
const long double neg_qnan = from_encoding(0xFFFF, 0xC000000000000000ull);
const long double qnan_payload = from_encoding(0x7FFF, 0xC0000000DEADBEEFull);
const long double snan = from_encoding(0x7FFF, 0x8000000000000001ull);
const long double neg_snan = from_encoding(0xFFFF, 0xA000000000000000ull);

// Encodings outside the canonical set. A pseudo-denormal is a valid operand
// (value: significand times 2^-16445, so at least the smallest normal); the
// others have a nonzero exponent field and a clear integer bit, which the x87
// rejects as an invalid operand.
const long double pseudo_denormal_min = from_encoding(0x0000, 0x8000000000000000ull);  // == min_normal
const long double neg_pseudo_denormal_max = from_encoding(0x8000, 0xFFFFFFFFFFFFFFFFull);
const long double unnormal = from_encoding(0x3FFF, 0x4000000000000000ull);
const long double neg_unnormal = from_encoding(0xBFFF, 0x7FFFFFFFFFFFFFFFull);
const long double pseudo_zero = from_encoding(0x0001, 0x0000000000000000ull);
const long double pseudo_infinity = from_encoding(0x7FFF, 0x0000000000000000ull);
const long double neg_pseudo_infinity = from_encoding(0xFFFF, 0x0000000000000000ull);
const long double pseudo_nan = from_encoding(0x7FFF, 0x4000000000000000ull);

struct classified {
  const char* name;
  long double x;
  int cls;
  bool nan, is_inf, finite, normal, sign;
};

// signbit reads the sign after conversion to double: an invalid operand
// converts to the default NaN, whose sign bit is set, whatever its own sign.
const classified classification_rows[] = {
    {"+0", +0.0L, FP_ZERO, false, false, true, false, false},
    {"-0", -0.0L, FP_ZERO, false, false, true, false, true},
    {"smallest denormal", min_denormal, FP_SUBNORMAL, false, false, true, false, false},
    {"-smallest denormal (-0 in double)", -min_denormal, FP_SUBNORMAL, false, false, true, false, true},
    {"largest denormal", max_denormal, FP_SUBNORMAL, false, false, true, false, false},
    {"-largest denormal", -max_denormal, FP_SUBNORMAL, false, false, true, false, true},
    {"smallest normal", min_normal, FP_NORMAL, false, false, true, true, false},
    {"-smallest normal", -min_normal, FP_NORMAL, false, false, true, true, true},
    {"1", 1.0L, FP_NORMAL, false, false, true, true, false},
    {"1e-4000 (+0 in double)", 1e-4000L, FP_NORMAL, false, false, true, true, false},
    {"-1e4000 (-inf in double)", -1e4000L, FP_NORMAL, false, false, true, true, true},
    {"largest finite", max_finite, FP_NORMAL, false, false, true, true, false},
    {"-largest finite", -max_finite, FP_NORMAL, false, false, true, true, true},
    {"+inf", inf, FP_INFINITE, false, true, false, false, false},
    {"-inf", -inf, FP_INFINITE, false, true, false, false, true},
    {"qNaN", qnan, FP_NAN, true, false, false, false, false},
    {"-qNaN", neg_qnan, FP_NAN, true, false, false, false, true},
    {"qNaN with payload", qnan_payload, FP_NAN, true, false, false, false, false},
    {"sNaN", snan, FP_NAN, true, false, false, false, false},
    {"-sNaN", neg_snan, FP_NAN, true, false, false, false, true},
    {"pseudo-denormal equal to the smallest normal", pseudo_denormal_min, FP_NORMAL, false, false, true, true,
     false},
    {"-largest pseudo-denormal", neg_pseudo_denormal_max, FP_NORMAL, false, false, true, true, true},
    {"unnormal", unnormal, FP_NAN, true, false, false, false, true},
    {"-unnormal", neg_unnormal, FP_NAN, true, false, false, false, true},
    {"pseudo-zero", pseudo_zero, FP_NAN, true, false, false, false, true},
    {"pseudo-infinity", pseudo_infinity, FP_NAN, true, false, false, false, true},
    {"-pseudo-infinity", neg_pseudo_infinity, FP_NAN, true, false, false, false, true},
    {"pseudo-NaN", pseudo_nan, FP_NAN, true, false, false, false, true},
};

TEST(Classification, BoundariesAndEncodings) {
  for (const classified& r : classification_rows) {
    SCOPED_TRACE(std::string(r.name) + " " + describe(r.x));
    errno = errno_sentinel;
    EXPECT_EQ(tr1::fpclassify(r.x), r.cls);
    EXPECT_EQ(tr1::isnan(r.x), r.nan);
    EXPECT_EQ(tr1::isinf(r.x), r.is_inf);
    EXPECT_EQ(tr1::isfinite(r.x), r.finite);
    EXPECT_EQ(tr1::isnormal(r.x), r.normal);
    EXPECT_EQ(tr1::signbit(r.x), r.sign);
    EXPECT_EQ(errno, errno_sentinel);
  }
}

TEST(Classification, AgreesWithThePlatformOnCanonicalValues) {
  for (const classified& r : classification_rows) {
    const bits b = orv_kestle::math::fp::to_bits(r.x);
    if (b.integer_bit() != (b.exponent() != 0)) continue;  // the platform's reading of these differs
    SCOPED_TRACE(std::string(r.name) + " " + describe(r.x));
    EXPECT_EQ(tr1::fpclassify(r.x), std::fpclassify(r.x));
    EXPECT_EQ(tr1::isinf(r.x), static_cast<bool>(std::isinf(r.x)));
    EXPECT_EQ(tr1::signbit(r.x), static_cast<bool>(std::signbit(r.x)));
  }
}

// How the x87 reads an encoding: exponent field 0 with the integer bit set is
// a pseudo-denormal (valid, at least the smallest normal); a nonzero exponent
// field with the integer bit clear is an invalid operand.
struct x87_reading {
  int cls;
  bool valid;
};
x87_reading read_encoding(std::uint16_t se, std::uint64_t sig) {
  const bits b{sig, se};
  const unsigned e = b.exponent();
  const bool j = b.integer_bit();
  if (e == 0) return {sig == 0 ? FP_ZERO : (j ? FP_NORMAL : FP_SUBNORMAL), true};
  if (!j) return {FP_NAN, false};
  if (e == bits::max_exponent) return {b.fraction() == 0 ? FP_INFINITE : FP_NAN, true};
  return {FP_NORMAL, true};
}

// The sign that signbit and copysign read.
bool read_sign(std::uint16_t se, std::uint64_t sig) {
  return read_encoding(se, sig).valid ? bits{sig, se}.sign() : true;
}

std::uint16_t random_sign_exponent(kestle_test::sampler& s) {
  static const std::uint16_t edges[] = {0, 1, bits::exponent_bias, bits::max_finite_exponent, bits::max_exponent};
  const std::uint64_t pick = s.bits();
  const std::uint16_t e =
      (pick & 3) == 0 ? static_cast<std::uint16_t>(s.bits() & bits::max_exponent) : edges[(pick >> 2) % 5];
  return static_cast<std::uint16_t>(e | (s.coin() ? bits::sign_mask : 0));
}

std::uint64_t random_significand(kestle_test::sampler& s) {
  const std::uint64_t pick = s.bits() & 7;
  const std::uint64_t j = s.coin() ? bits::integer_bit_mask : 0;
  if (pick == 0) return j;      // zero fraction: zeros, infinities, pseudo-infinities
  if (pick == 1) return j | 1;  // smallest fraction
  return j | (s.bits() >> 1);
}

TEST(Classification, RandomEncodingsFollowTheX87Reading) {
  kestle_test::sampler s(20240611);
  for (int i = 0; i < 200000; ++i) {
    const std::uint16_t se = random_sign_exponent(s);
    const std::uint64_t sig = random_significand(s);
    const long double x = from_encoding(se, sig);
    const x87_reading want = read_encoding(se, sig);
    errno = errno_sentinel;
    const int cls = tr1::fpclassify(x);
    const bool nan = tr1::isnan(x), is_inf = tr1::isinf(x), finite = tr1::isfinite(x);
    const bool normal = tr1::isnormal(x), sign = tr1::signbit(x);
    const int err = errno;
    ASSERT_EQ(cls, want.cls) << describe(x);
    ASSERT_EQ(nan, want.cls == FP_NAN) << describe(x);
    ASSERT_EQ(is_inf, want.cls == FP_INFINITE) << describe(x);
    ASSERT_EQ(finite, want.cls != FP_NAN && want.cls != FP_INFINITE) << describe(x);
    ASSERT_EQ(normal, want.cls == FP_NORMAL) << describe(x);
    ASSERT_EQ(sign, read_sign(se, sig)) << describe(x);
    ASSERT_EQ(err, errno_sentinel) << describe(x);
  }
}

TEST(Copysign, TransfersTheSignOnly) {
  struct row {
    long double x, y, expected;
  } rows[] = {
      {2.0L, -0.0L, -2.0L},
      {-2.0L, +0.0L, 2.0L},
      {3.0L, neg_qnan, -3.0L},
      {-3.0L, qnan, 3.0L},
      {-0.0L, 1.0L, +0.0L},
      {+0.0L, -inf, -0.0L},
      {inf, -1.0L, -inf},
      {1.0L, -min_denormal, -1.0L},   // y is -0 in double: the sign survives
      {-1.0L, 1e-4000L, 1.0L},        // y is +0 in double
      {1.0L, -1e4000L, -1.0L},        // y is -inf in double
      {max_denormal, -5.0L, -max_denormal},
      {qnan_payload, -1.0L, from_encoding(0xFFFF, 0xC0000000DEADBEEFull)},  // payload kept
      {neg_snan, 1.0L, from_encoding(0x7FFF, 0xA000000000000000ull)},       // still signaling
      {neg_pseudo_denormal_max, 1.0L, from_encoding(0x0000, 0xFFFFFFFFFFFFFFFFull)},
      // An invalid-operand y reads as negative; so does an invalid x, whose
      // sign bit is then inverted whenever y reads as positive.
      {1.0L, unnormal, -1.0L},
      {-1.0L, pseudo_infinity, -1.0L},
      {pseudo_infinity, 1.0L, neg_pseudo_infinity},
      {neg_pseudo_infinity, 1.0L, pseudo_infinity},
      {unnormal, -1.0L, unnormal},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(describe(r.x) + ", " + describe(r.y));
    errno = errno_sentinel;
    EXPECT_SAME_BITS(orv_kestle_copysignl(r.x, r.y), r.expected);
    EXPECT_EQ(errno, errno_sentinel);
  }
}

TEST(Copysign, RandomEncodingsKeepAllButTheSignBit) {
  kestle_test::sampler s(77);
  for (int i = 0; i < 100000; ++i) {
    const std::uint16_t xe = random_sign_exponent(s), ye = random_sign_exponent(s);
    const std::uint64_t xs = random_significand(s), ys = random_significand(s);
    const long double x = from_encoding(xe, xs), y = from_encoding(ye, ys);
    errno = errno_sentinel;
    const long double r = orv_kestle_copysignl(x, y);
    ASSERT_EQ(errno, errno_sentinel);
    ASSERT_EQ(significand_of(r), xs) << describe(x) << ", " << describe(y);
    ASSERT_EQ(sign_exponent_of(r) & bits::max_exponent, xe & bits::max_exponent) << describe(x) << ", " << describe(y);
    const bool flipped = read_sign(xe, xs) != read_sign(ye, ys);
    ASSERT_EQ((sign_exponent_of(r) >> 15) != 0, ((xe >> 15) != 0) != flipped) << describe(x) << ", " << describe(y);
    if (read_encoding(xe, xs).valid) {
      ASSERT_EQ((sign_exponent_of(r) >> 15) != 0, read_sign(ye, ys)) << describe(x) << ", " << describe(y);
    }
  }
}

TEST(MaxMin, OrderZerosAndNaNs) {
  const long double other_nan = from_encoding(0xFFFF, 0xC000000000000123ull);
  struct row {
    long double x, y, max, min;
  } rows[] = {
      {1.0L, 2.0L, 2.0L, 1.0L},
      {2.0L, 1.0L, 2.0L, 1.0L},
      {-3.0L, -4.0L, -3.0L, -4.0L},
      {+0.0L, -0.0L, +0.0L, +0.0L},  // equal: the first argument, both ways
      {-0.0L, +0.0L, -0.0L, -0.0L},
      {-inf, inf, inf, -inf},
      {inf, -inf, inf, -inf},
      {min_denormal, -min_denormal, min_denormal, -min_denormal},
      {max_finite, inf, inf, max_finite},
      {qnan, 3.0L, 3.0L, 3.0L},
      {3.0L, qnan, 3.0L, 3.0L},
      {neg_qnan, -inf, -inf, -inf},
      {qnan_payload, other_nan, other_nan, other_nan},  // two NaNs: the second
      {other_nan, qnan_payload, qnan_payload, qnan_payload},
      {snan, 1.0L, 1.0L, 1.0L},
      {qnan, snan, snan, snan},  // the second NaN as it is: still signalling
      // A pseudo-denormal compares equal to the smallest normal: the first
      // argument wins and keeps its encoding.
      {pseudo_denormal_min, min_normal, pseudo_denormal_min, pseudo_denormal_min},
      {min_normal, pseudo_denormal_min, min_normal, min_normal},
      {neg_pseudo_denormal_max, -1.0L, neg_pseudo_denormal_max, -1.0L},
      // Invalid operands compare unordered, as NaNs do.
      {unnormal, 3.0L, 3.0L, 3.0L},
      {3.0L, pseudo_infinity, 3.0L, 3.0L},
      {pseudo_nan, unnormal, unnormal, unnormal},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(describe(r.x) + ", " + describe(r.y));
    errno = errno_sentinel;
    EXPECT_SAME_BITS(orv_kestle_fmaxl(r.x, r.y), r.max);
    EXPECT_SAME_BITS(orv_kestle_fminl(r.x, r.y), r.min);
    EXPECT_EQ(errno, errno_sentinel);
  }
}

}  // namespace
