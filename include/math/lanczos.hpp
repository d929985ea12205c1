// The Lanczos approximation of the gamma function for the 64-bit significand.
//
// Method
//   With zgh = (z + g) - 0.5, for z > 0:
//     Gamma(z)    ~ lanczos_sum(z) * zgh^(z - 0.5) / e^zgh
//     ln Gamma(z) ~ ln(lanczos_sum_expG_scaled(z)) + (ln(zgh) - 1) * (z - 0.5)
//   Each sum is a ratio of two degree-16 polynomials. The denominator is
//   z(z + 1)...(z + 15), so the sum stays smooth and positive on z > 0 and the
//   poles of Gamma are left to the factor in front. The scaled sum is the
//   plain sum times e^-g (its numerator multiplied by e^-g, each coefficient
//   rounded), so ln Gamma never forms e^zgh, which overflows from about
//   z = 11356. Both are evaluated with the operations of the rational scheme
//   of tools.hpp, which turns to powers of 1/z above 1, so no power of a
//   large z is formed; for long double the numerator's and the denominator's
//   chains are scheduled side by side (rational17 below).
#pragma once

#include <type_traits>

#include "math/fp_bits.hpp"
#include "math/load_time.hpp"
#include "math/runtime_table.hpp"
#include "math/tools.hpp"

namespace orv_kestle {
namespace math {
namespace lanczos {

namespace detail {
// Numerator of lanczos_sum, coefficient of z^k. z > 0, variable z: with the
// denominator below, Gamma(z) e^zgh / zgh^(z - 0.5) ~ num(z)/denom(z), within
// 2^-65.3 relative (the error tends to that as z grows).
struct lanczos17m64_sum_num {
  static constexpr long double values[17] = {
      5.53681095419291969219e+17L, 7.31918863887667017250e+17L, 4.53393234285807339469e+17L,
      1.74701893724452790359e+17L, 4.68661259952347238281e+16L, 9.28128067593321516895e+15L,
      1.40360089415667455103e+15L, 1.65345984157572730530e+14L, 1.53336298426773153181e+13L,
      1.12315292796395662618e+12L, 6.47631274379232901856e+10L, 2.90883036265752778295e+9L,
      9.97647005699985672982e+7L,  2.52579160488613995994e+6L,  4.45169403497016782865e+4L,
      4.88006356752000573035e+2L,  2.50662827463100050247e+0L,
  };
};

// Numerator of lanczos_sum_expG_scaled: the numerator above times e^-g, each
// coefficient rounded. z > 0, variable z: Gamma(z) e^(zgh - g) / zgh^(z - 0.5)
// ~ num(z)/denom(z), within 2^-64.5 relative (at worst as z tends to 0).
struct lanczos17m64_sum_expG_scaled_num {
  static constexpr long double values[17] = {
      2.71589465832771737766e+12L, 3.59017952609791210508e+12L, 2.22396659973781496930e+12L,
      8.56940834518956248164e+11L, 2.29885871668749072939e+11L, 4.55261716875461081564e+10L,
      6.88488771316517878463e+9L,  8.11048596140753186482e+8L,  7.52139159654082231427e+7L,
      5.50924541722426515162e+6L,  3.17673536843541912674e+5L,  1.42682798984503552013e+4L,
      4.89361872040326367023e+2L,  1.23894133003845444930e+1L,  2.18362738950461496393e-1L,
      2.39374952205844918674e-3L,  1.22954140890943521281e-5L,
  };
};

// num(z)/denom(z) for two 17-entry tables, with the operations of
// tools::evaluate_rational (the even and odd Horner chains in x^2 of each
// polynomial, x = z up to 1 and x = 1/z, x^2 = 1/(z*z) with the orders
// reversed above it and for a NaN, then even + odd*x for each, then the
// quotient), each rounded once in the same order, so the value is the same
// to the bit. What differs is the schedule: the four chains run side by side
// in one block of x87 code, x^2 kept on top of the register stack and every
// accumulator multiplied in place, so that the numerator's and the
// denominator's chains overlap in the pipeline instead of following each
// other, and nothing is spilled. Compiled, four chains at once overflow the
// eight x87 registers into memory; two at a time put the denominator's 8
// multiply-add steps after the numerator's. The denominator's integers are
// read from a table of doubles (8-byte loads of the same values).
//
// Register stack in the steps: st0 = x^2, st1 = denominator odd, st2 =
// denominator even, st3 = numerator odd, st4 = numerator even, st5 = x; an
// fldt of a coefficient pushes one more, which the add pops.
static_assert(sizeof(long double) == 16, "coefficient offsets assume 16-byte long double");

#define ORV_KESTLE_L17_LOAD_n(k) "fldt " #k "*16(%[n])\n\t"
#define ORV_KESTLE_L17_LOAD_d(k) "fldl " #k "*8(%[d])\n\t"
#define ORV_KESTLE_L17_PUSH(table, k) ORV_KESTLE_L17_LOAD_##table(k) "fxch %%st(1)\n\t"
// acc = acc*x^2 + table[k], acc at st(pos).
#define ORV_KESTLE_L17_STEP(pos, pos1, table, k) \
  "fmul %%st, %%st(" #pos ")\n\t" ORV_KESTLE_L17_LOAD_##table(k) "faddp %%st, %%st(" #pos1 ")\n\t"
// One step of each of the four chains: numerator even and odd, denominator
// even and odd, with the coefficient indices ne, no, de, do.
#define ORV_KESTLE_L17_STEP4(ne, no)                                                        \
  ORV_KESTLE_L17_STEP(4, 5, n, ne) ORV_KESTLE_L17_STEP(3, 4, n, no) ORV_KESTLE_L17_STEP(2, 3, d, ne) \
      ORV_KESTLE_L17_STEP(1, 2, d, no)
#define ORV_KESTLE_L17_STEP2(ne) ORV_KESTLE_L17_STEP(4, 5, n, ne) ORV_KESTLE_L17_STEP(2, 3, d, ne)
// x^2 dropped; d = de + do*x, n = ne + no*x; n/d; x dropped.
#define ORV_KESTLE_L17_FINISH                                      \
  "fstp %%st(0)\n\t"                                               \
  "fmul %%st(4), %%st\n\t"                                         \
  "faddp %%st, %%st(1)\n\t"                                        \
  "fxch %%st(1)\n\t"                                               \
  "fmul %%st(3), %%st\n\t"                                         \
  "faddp %%st, %%st(2)\n\t"                                        \
  "fdivrp %%st, %%st(1)\n\t"                                       \
  "fstp %%st(1)"

[[gnu::always_inline]] inline long double rational17(const long double (&num)[17], const double (&denom)[17], const long double& z) {
  long double x, x2;
  const bool direct = z <= 1;
  if (direct) {
    x = z;
    x2 = z * z;
  } else {
    x = 1 / z;
    // From 2^8192 up (and at +inf) z * z rounds to +inf and its reciprocal is
    // +0: that value is taken from the encoding, without the overflow whose
    // flag the gamma functions' flag guard would then have to take back
    // through a full x87 environment reload. NaNs and encodings the x87
    // rejects still go through the arithmetic.
    const fp::x87_bits b = fp::to_bits(z);
    if (__builtin_expect(b.sign_exponent >= fp::x87_bits::exponent_bias + 8192, 0) &&
        b.sign_exponent <= fp::x87_bits::max_exponent && b.integer_bit() &&
        (b.exponent() != fp::x87_bits::max_exponent || b.significand == fp::x87_bits::integer_bit_mask)) {
      x2 = 0;
    } else {
      x2 = 1 / (z * z);
    }
  }
  long double r;
  // The whole evaluation, with the coefficient indices in the order the
  // chains take them: e0, o0 start the even and odd chains, (e1, o1) to
  // (e7, o7) are the steps of both, e8 the even chains' last.
#define ORV_KESTLE_L17_RATIONAL(e0, o0, e1, o1, e2, o2, e3, o3, e4, o4, e5, o5, e6, o6, e7, o7, e8)              \
  __asm__(ORV_KESTLE_L17_PUSH(n, e0) ORV_KESTLE_L17_PUSH(n, o0) ORV_KESTLE_L17_PUSH(d, e0)                       \
              ORV_KESTLE_L17_PUSH(d, o0) ORV_KESTLE_L17_STEP4(e1, o1) ORV_KESTLE_L17_STEP4(e2, o2)                \
                  ORV_KESTLE_L17_STEP4(e3, o3) ORV_KESTLE_L17_STEP4(e4, o4) ORV_KESTLE_L17_STEP4(e5, o5)          \
                      ORV_KESTLE_L17_STEP4(e6, o6) ORV_KESTLE_L17_STEP4(e7, o7) ORV_KESTLE_L17_STEP2(e8)          \
                          ORV_KESTLE_L17_FINISH                                                                   \
          : "=t"(r)                                                                                               \
          : "0"(x2), "u"(x), [n] "r"(num), [d] "r"(denom), "m"(num), "m"(denom)                                   \
          : "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)")
  if (direct) {
    // Even chains from entry 16 down to 0, odd ones from 15 down to 1.
    ORV_KESTLE_L17_RATIONAL(16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  } else {
    // Reversed: even chains from entry 0 up to 16, odd ones from 1 up to 15.
    ORV_KESTLE_L17_RATIONAL(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  }
#undef ORV_KESTLE_L17_RATIONAL
  return r;
}

#undef ORV_KESTLE_L17_LOAD_n
#undef ORV_KESTLE_L17_LOAD_d
#undef ORV_KESTLE_L17_PUSH
#undef ORV_KESTLE_L17_STEP
#undef ORV_KESTLE_L17_STEP4
#undef ORV_KESTLE_L17_STEP2
#undef ORV_KESTLE_L17_FINISH
}  // namespace detail

class lanczos17m64 {
 public:
  // The shift of the Lanczos approximation, exactly 0x1.8735065p+3.
  static double g() noexcept { return 12.2252227365970611572265625; }

  template <class T>
  [[gnu::always_inline]] static T lanczos_sum(const T& z) {
    const auto& num = tools::runtime_table<detail::lanczos17m64_sum_num>::get();
    const auto& denom = denominator();
    return rational(num, denom, z);
  }

  template <class T>
  [[gnu::always_inline]] static T lanczos_sum_expG_scaled(const T& z) {
    const auto& num = tools::runtime_table<detail::lanczos17m64_sum_expG_scaled_num>::get();
    const auto& denom = denominator();
    return rational(num, denom, z);
  }

 // Fills the two run-time numerator tables, lanczos_sum's first, without
  // evaluating either sum.
  static void fill_tables() noexcept {
    tools::runtime_table<detail::lanczos17m64_sum_num>::get();
    tools::runtime_table<detail::lanczos17m64_sum_expG_scaled_num>::get();
  }

  // The denominator of both sums, z(z + 1)(z + 2)...(z + 15), coefficient of
  // z^k; all integers, held exactly. Constant data.
  static const long double (&denominator() noexcept)[17] {
    static constexpr long double denom[17] = {
        0.0L,
        1307674368000.0L,
        4339163001600.0L,
        6165817614720.0L,
        5056995703824.0L,
        2706813345600.0L,
        1009672107080.0L,
        272803210680.0L,
        54631129553.0L,
        8207628000.0L,
        928095740.0L,
        78558480.0L,
        4899622.0L,
        218400.0L,
        6580.0L,
        120.0L,
        1.0L,
    };
    return denom;
  }

  // The same integers as double, in which each is exact (all below 2^53): the
  // x87 loads a double with one 8-byte load (fldl) where an 80-bit load
  // (fldt) is several micro-operations, and the value loaded is the same, so
  // every sum is the same to the bit. Checked entry for entry against
  // denominator() by the tests.
  static const double (&denominator_as_double() noexcept)[17] {
    static constexpr double denom[17] = {
        0.0,          1307674368000.0, 4339163001600.0, 6165817614720.0, 5056995703824.0, 2706813345600.0,
        1009672107080.0, 272803210680.0, 54631129553.0, 8207628000.0,    928095740.0,     78558480.0,
        4899622.0,    218400.0,        6580.0,          120.0,           1.0,
    };
    return denom;
  }

 private:
  // The four chains side by side for long double; another type takes the
  // general scheme, whose steps are the same.
  template <class T>
  [[gnu::always_inline]] static T rational(const long double (&num)[17], const long double (&denom)[17], const T& z) {
    if constexpr (std::is_same<T, long double>::value) {
      (void)denom;
      return detail::rational17(num, denominator_as_double(), z);
    } else {
      return tools::evaluate_rational(num, denom, z);
    }
  }

};

// Every source file of the library requests this one: the Lanczos tables are
// filled while the library loads.
template <class Lanczos, class T>
struct lanczos_initializer : math::detail::initializer_base<lanczos_initializer<Lanczos, T>> {
  static void do_init() noexcept { Lanczos::fill_tables(); }
};

}  // namespace lanczos
}  // namespace math
}  // namespace orv_kestle
