// erf and erfc of long double from one core.
//
// Method
//   The core computes whichever of erf and erfc is small for the argument and
//   gets the other as 1 minus it, so neither is ever formed by cancellation
//   where it is tiny. For z >= 0:
//     z < 1e-10        erf(z) = z*1.125 + z*c, 1.125 + c = 2/sqrt(pi): the
//                      next term of the series is z*z/3 of the first, under
//                      2^-68.
//     [1e-10, 0.5)     erf(z) = z*(Y + P(z*z)/Q(z*z)).
//     [0.5, cut-off)   erfc(z) = (e^(-z*z)/z)*(offset + P(v)/Q(v)) on the
//                      intervals [0.5, 1.5), [1.5, 2.5), [2.5, 4.5) with v
//                      the distance from 0.5, 1.5, 3.5, and [4.5, cut-off)
//                      with v = 1/z. e^(-z*z) comes from expl of the rounded
//                      square: its rounding error, up to ulp(z*z)/2, is an
//                      error of that size in the exponent and so a relative
//                      error of the result that grows with z*z.
//     beyond           erfc(z) = 0, erf(z) = 1. The cut-off is 110 for erfc,
//                      where e^(-z*z) is far below the smallest denormal, and
//                      6.4f for erf, where erfc(z) ~ 1.4e-19 is under 3 ulps
//                      of the result just below 1.
//   Each offset is exact in single precision and close to the bracket's mean
//   on its interval, so the rational term is a small correction and its
//   relative error reaches the result scaled down.
//   Negative z: erf is odd; erfc(z) = 1 + erf(-z) on [-0.5, 0), where erf(-z)
//   is small, and 2 - erfc(-z) below -0.5, where erfc(-z) is small.
//   The branch is chosen on the encoding of z. A NaN, placed by no
//   comparison, is told from its encoding among the arguments from 0.5 up,
//   off the paths of the smaller numbers, and returned quiet rather than as
//   the 1 or 0 of 'beyond'; an encoding the x87 rejects gives its default NaN.
#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "math/fp_bits.hpp"
#include "math/policies.hpp"
#include "math/load_time.hpp"
#include "math/runtime_table.hpp"
#include "math/tools.hpp"
#include "math/fp_environment.hpp"

namespace orv_kestle {
namespace math {
namespace detail {

// erf(z) ~ z*(1.125 + c) below 1e-10; c = 2/sqrt(pi) - 1.125.
struct erf_c {
  static constexpr long double values[1] = {3.37916709551257389623e-3L};
};

// [1e-10, 0.5), v = z*z: erf(z)/z - Y ~ P(v)/Q(v); Q[0] = 1. Y + P/Q is within
// 2^-67.8 of erf(z)/z, relative.
struct erf_p0 {
  static constexpr long double values[6] = {
      8.34305892146531988954e-2L,  -3.38097283075565413707e-1L, -5.09602734406067204612e-2L,
      -9.04906346158537794403e-3L, -4.89468651464798669188e-4L, -2.00305626366151877758e-5L,
  };
};
struct erf_q0 {
  static constexpr long double values[6] = {
      1.00000000000000000000e+0L, 4.55817300515875172451e-1L, 9.16537354356241792039e-2L,
      1.02722652675910031203e-2L, 6.50511752687851548732e-4L, 1.89532519105655496785e-5L,
  };
};

// [0.5, 1.5), v = z - 0.5: z*e^(z*z)*erfc(z) - 0.405935764312744140625 ~ P(v)/Q(v);
// Q[0] = 1. The bracket is within 2^-63.5 relative (at worst near 0.51).
struct erf_p1 {
  static constexpr long double values[8] = {
      -9.80905922162812031687e-2L, 1.59989089922969141333e-1L,  2.22359821619935712380e-1L,
      1.27303921703577362312e-1L,  3.84057530342762400268e-2L,  6.28431160851156719316e-3L,
      4.41266654514391746426e-4L,  2.66689068336295642559e-8L,
  };
};
struct erf_q1 {
  static constexpr long double values[7] = {
      1.00000000000000000000e+0L, 2.03237474985469469282e+0L, 1.78355454954969405224e+0L,
      8.67940326293760578205e-1L, 2.48025606990021698395e-1L, 3.96649631833002269848e-2L,
      2.79220237309449026802e-3L,
  };
};

// [1.5, 2.5), v = z - 1.5: z*e^(z*z)*erfc(z) - 0.50672817230224609375 ~ P(v)/Q(v);
// Q[0] = 1. The bracket is within 2^-67.5 relative.
struct erf_p2 {
  static constexpr long double values[7] = {
      -2.43500476207698402162e-2L, 3.43522687935671451312e-2L,  5.05420824305544949554e-2L,
      2.57479325917757388206e-2L,  6.69349844190354356134e-3L,  9.08079144160995244444e-4L,
      5.15917266698050027925e-5L,
  };
};
struct erf_q2 {
  static constexpr long double values[7] = {
      1.00000000000000000000e+0L, 1.71657861671930336346e+0L, 1.26409634824280366213e+0L,
      5.12371437838969015944e-1L, 1.20902623051120950936e-1L, 1.58027197831887485265e-2L,
      8.97871370778031611459e-4L,
  };
};

// [2.5, 4.5), v = z - 3.5: z*e^(z*z)*erfc(z) - 0.5405750274658203125 ~ P(v)/Q(v);
// Q[0] = 1. The bracket is within 2^-65.0 relative.
struct erf_p3 {
  static constexpr long double values[7] = {
      2.95276716530972840336e-3L, 1.41853245895495604049e-2L, 1.04959584626432293901e-2L,
      3.43963795976100077623e-3L, 5.90654411948776378968e-4L, 5.23435380636174008678e-5L,
      1.89896043050331257261e-6L,
  };
};
struct erf_q3 {
  static constexpr long double values[7] = {
      1.00000000000000000000e+0L, 1.19352160185285642569e+0L, 6.03256964363454392848e-1L,
      1.65411142458540585839e-1L, 2.59729870946203166465e-2L, 2.21657568292893699150e-3L,
      8.04149464190309799781e-5L,
  };
};

// [4.5, 110), v = 1/z: z*e^(z*z)*erfc(z) - 0.55825519561767578125 ~ P(v)/Q(v);
// Q[0] = 1. The bracket is within 2^-66.2 relative.
struct erf_p4 {
  static constexpr long double values[9] = {
      5.93438793008050214100e-3L,  2.80666231009089713939e-2L,  -1.41597835204583050037e-1L,
      -9.78088201154300548867e-1L, -5.47351527796012049445e+0L, -1.38677304660245326630e+1L,
      -2.71274948720539821716e+1L, -2.92545152747009461515e+1L, -1.68865774499799676939e+1L,
  };
};
struct erf_q4 {
  static constexpr long double values[9] = {
      1.00000000000000000000e+0L, 4.72948911186645394545e+0L, 2.36750543147695749219e+1L,
      6.00021517335693186784e+1L, 1.31766251645149522861e+2L, 1.78167924971283482508e+2L,
      1.82499390505915222702e+2L, 1.04365251479578577988e+2L, 3.08365511891224291716e+1L,
  };
};

// The formulas of the core, each on its interval of |z|.

// erf(z) for |z| below 1e-10: z*1.125 + z*c, both products formed, then added.
template <class T>
[[gnu::always_inline]] inline T erf_tiny(T z) {
  const auto& c = tools::runtime_table<erf_c>::get();
  return z * T(1.125f) + z * c[0];
}

// The same with c built from an integer: its significand is even, so
// c = k * 2^-71 with k below 2^63, and fild of k, exact in any precision
// control, then the exact scaling by 2^-71 give c itself for a fraction of
// the throughput cost of its 80-bit load. Neither step waits for z.
constexpr std::int64_t erf_c_half_significand = 0x6EBA8214DB688D72;
template <class T>
[[gnu::always_inline]] inline T erf_tiny_normal(T z) {
  static_assert(std::is_same<T, long double>::value, "the x87 product");
  static constexpr std::int64_t k = erf_c_half_significand;
  static_assert(fp::value_of(fp::key_of(0x3FF6, std::uint64_t(erf_c_half_significand) << 1)) == erf_c::values[0],
                "c is k * 2^-71");
  T kt;
  __asm__("fildll %1" : "=t"(kt) : "m"(k));  // not folded into an 80-bit constant
  const T c = kt * T(0x1p-71f);
  return z * T(1.125f) + z * c;
}

// erf(z) for |z| in [1e-10, 0.5): z*(Y + P(z*z)/Q(z*z)).
template <class T, class PTable, class QTable>
[[gnu::always_inline]] inline T erf_small(T z, const PTable& P, const QTable& Q) {
  static const float Y = 1.044948577880859375f;
  const T zz = z * z;
  return z * (Y + tools::evaluate_polynomial(P, zz) / tools::evaluate_polynomial(Q, zz));
}

// erf_small on tables filled on demand: the first call's path, out of line
// (the fill is a call, which would give the paths that find the tables
// filled a stack frame).
template <bool Complement>
[[gnu::noinline, gnu::cold]] long double erf_small_filling(fp::x87_bits b) noexcept {
  const long double z = fp::from_bits(b);
  const long double r = erf_small(z, tools::runtime_table<erf_p0>::split(), tools::runtime_table<erf_q0>::split());
  return Complement ? 1 - r : r;
}

// erfc(z) on interval I of [0.5, cut-off): I = 1 [0.5, 1.5), 2 [1.5, 2.5),
// 3 [2.5, 4.5), 4 from 4.5 on: (e^(-z*z)/z) times the bracket
// offset + P(v)/Q(v). e comes from expl first: the bracket does not depend on
// it, and formed after the call it overlaps the call's end, where formed
// before it more of its latency adds to the call's. No result bit, flag or
// errno depends on the order of the two.
template <int I, class T>
[[gnu::always_inline]] inline T erfc_upper(T z) {
  const T e = ::expl(-(z * z));
  T b;
  if constexpr (I == 1) {
    static const float offset = 0.405935764312744140625f;
    const auto& P = tools::runtime_table<erf_p1>::split();
    const auto& Q = tools::runtime_table<erf_q1>::split();
    const T v = z - 0.5f;
    b = offset + tools::evaluate_polynomial(P, v) / tools::evaluate_polynomial(Q, v);
  } else if constexpr (I == 2) {
    static const float offset = 0.50672817230224609375f;
    const auto& P = tools::runtime_table<erf_p2>::split();
    const auto& Q = tools::runtime_table<erf_q2>::split();
    const T v = z - 1.5f;
    b = offset + tools::evaluate_polynomial(P, v) / tools::evaluate_polynomial(Q, v);
  } else if constexpr (I == 3) {
    // Centred on 3.5, not on the interval's start.
    static const float offset = 0.5405750274658203125f;
    const auto& P = tools::runtime_table<erf_p3>::split();
    const auto& Q = tools::runtime_table<erf_q3>::split();
    const T v = z - 3.5f;
    b = offset + tools::evaluate_polynomial(P, v) / tools::evaluate_polynomial(Q, v);
  } else {
    static const float offset = 0.55825519561767578125f;
    const auto& P = tools::runtime_table<erf_p4>::split();
    const auto& Q = tools::runtime_table<erf_q4>::split();
    const T v = 1 / z;
    b = offset + tools::evaluate_polynomial(P, v) / tools::evaluate_polynomial(Q, v);
  }
  // e/z first, then the product: the order shows in the last bit, and in the
  // denormal tail, where both steps round to multiples of 2^-16445, in more
  // than that.
  return (e / z) * b;
}

// The limits of the core's branches as magnitude keys of |z|.
struct erf_limits {
  static constexpr fp::magnitude_key erfc_is_one = fp::key_of(0x3FB9, 0x8000000000000000ull);  // 2^-70
  // Below 2^-16370 erf's tiny form may pass through the denormals.
  static constexpr fp::magnitude_key tiny_unchecked = fp::key_of(0x000D, 0x8000000000000000ull);  // 2^-16370
  static constexpr fp::magnitude_key tiny = fp::key_of(0x3FDD, 0xDBE6FECEBDEDD800ull);            // the double 1e-10
  static constexpr fp::magnitude_key half = fp::key_of(0x3FFE, 0x8000000000000000ull);
  static constexpr fp::magnitude_key interval2 = fp::key_of(0x3FFF, 0xC000000000000000ull);    // 1.5
  static constexpr fp::magnitude_key interval3 = fp::key_of(0x4000, 0xA000000000000000ull);    // 2.5
  static constexpr fp::magnitude_key interval4 = fp::key_of(0x4001, 0x9000000000000000ull);    // 4.5
  static constexpr fp::magnitude_key erf_cutoff = fp::key_of(0x4001, 0xCCCCCD0000000000ull);   // 6.4f
  static constexpr fp::magnitude_key erfc_tail = fp::key_of(0x4005, 0xD500000000000000ull);    // 106.5
  static constexpr fp::magnitude_key erfc_cutoff = fp::key_of(0x4005, 0xDC00000000000000ull);  // 110
};
static_assert(fp::value_of(erf_limits::erfc_is_one) == 0x1p-70L &&
                  fp::value_of(erf_limits::tiny_unchecked) == 0x1p-16370L && fp::value_of(erf_limits::tiny) == 1e-10 &&
                  fp::value_of(erf_limits::half) == 0.5L && fp::value_of(erf_limits::interval2) == 1.5L &&
                  fp::value_of(erf_limits::interval3) == 2.5L && fp::value_of(erf_limits::interval4) == 4.5L &&
                  fp::value_of(erf_limits::erf_cutoff) == 6.4f && fp::value_of(erf_limits::erfc_tail) == 106.5L &&
                  fp::value_of(erf_limits::erfc_cutoff) == 110.0L,
              "erf limit keys");

// erfc(z) for z in [0.5, cut-off), the interval chosen from the key k of z.
template <class T>
[[gnu::always_inline]] inline T erfc_upper(T z, fp::magnitude_key k) {
  if (k < erf_limits::interval2) return erfc_upper<1>(z);
  if (k < erf_limits::interval3) return erfc_upper<2>(z);
  if (k < erf_limits::interval4) return erfc_upper<3>(z);
  return erfc_upper<4>(z);
}

// The two steps that take back the flags of intermediate denormals, out of
// line: the status word they save would give the common paths a stack frame.

// erf(z) for |z| below 2^-16370, zeros excepted. Below 2^-16373.8 z c is
// under the smallest normal: its underflow does not reach the sum, normal
// from |z| = 0.886 times the smallest normal up, and the sum reads the
// denormal z c, raising the denormal-operand flag for a normal z. Both flags
// are taken back where the result, and the argument, do not justify them.
// Below 0.886 times the smallest normal (every denormal z but the largest)
// the result is denormal: the final check reports it.
[[gnu::noinline]] inline long double erf_tiny_near_denormals(fp::x87_bits b) noexcept {
  return policies::check_final_result(
      without_underflow_for_normal([](long double t) { return erf_tiny(t); }, fp::from_bits(b)));
}

// erfc(z) for z in (-110, -106.5): 2 - erfc(-z), where erfc(-z) passes
// through the denormals from about 106.54 on (e^(-z*z) from 106.56), raising
// underflow for a result of 2, and the steps that read the denormals the
// denormal-operand flag; both are taken back. (The C library's ERANGE from
// expl stays.)
[[gnu::noinline]] inline long double erfc_below_tail(const long double& z) noexcept {
  return without_underflow_for_normal([](long double t) { return 2 - erfc_upper<4>(-t); }, z);
}

// erf(z) (Complement false) or erfc(z) (Complement true) for |z| from 0.5 up
// to the cut-off, NaNs excepted: the formulas that call expl, out of line.
// The calls, and the status word that the tail's flag step saves, give this
// part a stack frame; apart, the small arguments and the constants beyond the
// cut-offs, decided in erf_imp, need none.
// z is read where the caller of the export stored it, as in erf_imp: passed
// as its encoding instead, it would be stored and loaded again on the way to
// expl, a few ns of latency on every interval.
template <bool Complement>
[[gnu::noinline]] long double erf_from_half(const long double& z) noexcept {
  using T = long double;
  using L = erf_limits;
  const fp::x87_bits b = fp::to_bits(z);
  const fp::magnitude_key k = fp::key_of(b);
  const bool negative = b.sign();
  if (!Complement) {
    const T r = 1 - erfc_upper(__builtin_fabsl(z), k);
    return negative ? -r : r;
  }
  if (!negative) {
    // Up to 106.5 erfc(z) is normal (7.0e-4929 there, some 2000 times the
    // smallest normal value); the denormal results begin near 106.54.
    if (k < L::erfc_tail) return erfc_upper(z, k);
    // Beyond, the result becomes denormal (from about 106.54) and e^(-z*z)
    // too (from 106.56): the steps after expl and the final check read them,
    // and the denormal-operand flag they raise is taken back, z being normal.
    // Underflow and ERANGE stay with the denormal result.
    return without_denormal_operand([](long double t) { return policies::check_final_result(erfc_upper<4>(t)); }, z);
  }
  // z <= -0.5: 2 - erfc(-z), but 1 + erf(0.5) at -0.5 itself.
  if (k > L::erfc_tail) return erfc_below_tail(z);
  const T a = -z;
  if (k == L::half) return 1 + (1 - erfc_upper<1>(a));
  return 2 - erfc_upper(a, k);
}

// erf(z) (complement false) or erfc(z) (complement true), the final result
// check included where a result can be denormal (erf below 2^-16370, erfc
// from 106.5 on): every other result is a normal number or a constant, which
// the check would not report. No error of its own is raised.
//
// The branch is decided on the encoding of z, read where the caller stored it
// (hence z by reference), and on its magnitude key: no comparison reads z, so
// none raises a flag. Denormals and pseudo-denormals, which every x87
// operation reads as denormal operands, raise the denormal-operand flag in
// their formula; the encodings the x87 rejects give its default NaN.
//
// erf's tiny and rational forms are odd functions of z, operation for
// operation: with rounding to nearest, z*(...) and z*1.125 + z*c give for -z
// exactly the negated bits and the same flags, so they are formed on z itself
// rather than on |z| and negated; so is erfc(z) = 1 - erf(z) on (-0.5, 0.5),
// which for negative z is 1 + erf(-z). For |z| >= 0.5 the core forms
// erfc(|z|): erf is 1 - it, negated for a negative z; erfc is it, or
// 2 - it for a negative z.
template <class T, class Policy>
[[gnu::always_inline]] inline T erf_imp(const T& z, bool complement, const Policy&,
                                        const tools::precision_tag64&) noexcept {
  static_assert(std::is_same<T, long double>::value, "the tables are for the 64-bit significand");
  using L = erf_limits;
  const fp::x87_bits b = fp::to_bits(z);
  if (!b.integer_bit()) {
    if (b.is_zero()) return complement ? 1 : 0;  // -0 too: erf(-0) is +0
    // The x87's default NaN, with invalid: the sum rejects the operand, as
    // every x87 operation on it does.
    if (b.is_rejected()) return z + z;
    // A denormal: the tiny form below.
  }
  const fp::magnitude_key k = fp::key_of(b);
  const bool negative = b.sign();
  // Against limits that are powers of two, the exponent field and the top
  // bits of the significand decide as the whole key does (every encoding
  // left here has the integer bit set or is a denormal, exponent field 0),
  // in one 32-bit comparison instead of a 128-bit one.
  const std::uint32_t top = (std::uint32_t(b.exponent()) << 16) | std::uint32_t(b.significand >> 48);
  constexpr auto top_of = [](fp::magnitude_key key) { return std::uint32_t(key >> 48); };
  static_assert(std::uint64_t(L::half) == fp::x87_bits::integer_bit_mask &&
                    std::uint64_t(L::tiny_unchecked) == fp::x87_bits::integer_bit_mask,
                "powers of two");
  // erf's tiny form for a normal z from 2^-16370 up to the block of 2^48
  // significands that holds 1e-10 (top bits below those of 1e-10, so
  // k < L::tiny), the form the tests below give it: taken first, as one
  // unsigned range test on top, instead of after four branches.
  if (!complement && b.integer_bit() &&
      top - top_of(L::tiny_unchecked) < top_of(L::tiny) - top_of(L::tiny_unchecked)) {
    return erf_tiny_normal(z);
  }
  if (top < top_of(L::half)) {
    if (k < L::tiny) {
      if (!complement) {
        if (top >= top_of(L::tiny_unchecked)) return erf_tiny_normal(z);
        return erf_tiny_near_denormals(b);  // pseudo-denormals and denormals too
      }
      // Below 2^-70 1 - erf(z) is 1, and erf(z), which may be denormal, is not
      // formed. For a denormal or pseudo-denormal z, 0 * z, exact, raises the
      // denormal-operand flag that any operation on such an argument raises.
      if (b.is_denormal_or_pseudo()) return 1 + 0 * z;
      if (k < L::erfc_is_one) return 1;
      return 1 - erf_tiny_normal(z);
    }
    const auto* P = tools::runtime_table<erf_p0>::split_if_filled();
    const auto* Q = tools::runtime_table<erf_q0>::split_if_filled();
    if (__builtin_expect(!P || !Q, 0)) return complement ? erf_small_filling<true>(b) : erf_small_filling<false>(b);
    const T r = erf_small(z, *P, *Q);
    return complement ? 1 - r : r;
  }
  // Not 1 or 0: a NaN stays a NaN. The sum quiets a signalling NaN and
  // returns a quiet one unchanged.
  if (b.is_nan()) return z + z;
  // Beyond the cut-offs the results are constants; every other argument from
  // 0.5 up goes to the formulas out of line.
  if (!complement) {
    if (k >= L::erf_cutoff) return negative ? T(-1) : T(1);
    return erf_from_half<false>(z);
  }
  if (k >= L::erfc_cutoff) return negative ? T(2) : T(0);
  return erf_from_half<true>(z);
}

}  // namespace detail

// erf(z), the final result check included (erf_imp makes it where a result
// can be denormal).
template <class T, class Policy>
inline typename tools::promote_args<T>::type erf(T z, const Policy& pol) {
  using result_type = typename tools::promote_args<T>::type;
  static_assert(std::is_same<result_type, long double>::value, "the tables are for the 64-bit significand");
  return detail::erf_imp(tools::promote_to<result_type>(z), false, pol, tools::precision_tag64());
}

namespace detail {
// Fills all eleven erf tables while the library loads: c, then one
// evaluation in each branch of the core that reads a table (the rational in
// z*z, then each interval of erfc); the results are discarded.
template <class T, class Policy, class Tag>
struct erf_initializer : initializer_base<erf_initializer<T, Policy, Tag>> {
  static void do_init() noexcept {
    tools::runtime_table<erf_c>::get();  // the tiny form's c, read near the denormals only
    erf(static_cast<T>(0.25), Policy());
    erf(static_cast<T>(1.25), Policy());
    erf(static_cast<T>(2.25), Policy());
    erf(static_cast<T>(4.25), Policy());
    erf(static_cast<T>(5.25), Policy());
  }
};
}  // namespace detail

}  // namespace math
}  // namespace orv_kestle
