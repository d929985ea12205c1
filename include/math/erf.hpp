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
//   A NaN fails every comparison and so reaches the 'beyond' branch, where
//   it would give 1 or 0; it is caught there, off the paths of the numbers,
//   and returned as a NaN.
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

// The pieces of the core, each one formula on its interval of z >= 0.

// erf(z) below 1e-10: z*1.125 + z*c, both products formed, then added.
template <class T>
[[gnu::always_inline]] inline T erf_tiny(T z) {
  const auto& c = tools::runtime_table<erf_c>::get();
  return z * T(1.125f) + z * c[0];
}

// erf(z) on [1e-10, 0.5): z*(Y + P(z*z)/Q(z*z)).
template <class T>
[[gnu::always_inline]] inline T erf_small(T z) {
  static const float Y = 1.044948577880859375f;
  const auto& P = tools::runtime_table<erf_p0>::get();
  const auto& Q = tools::runtime_table<erf_q0>::get();
  const T zz = z * z;
  return z * (Y + tools::evaluate_polynomial(P, zz) / tools::evaluate_polynomial(Q, zz));
}

// erfc(z) on interval I of [0.5, cut-off): I = 1 [0.5, 1.5), 2 [1.5, 2.5),
// 3 [2.5, 4.5), 4 from 4.5 on: (e^(-z*z)/z) times the bracket
// offset + P(v)/Q(v). e comes from expl first: the bracket does not depend on
// it, and formed after the call it overlaps the call's end, where formed
// before it more of its latency came on top of the call's (in alternating
// before/after benchmark runs the latency measured against a bare expl call
// fell by 4-17%). No result bit, flag or errno depends on the order of the
// two.
template <int I, class T>
[[gnu::always_inline]] inline T erfc_upper(T z) {
  const T e = ::expl(-(z * z));
  T b;
  if constexpr (I == 1) {
    static const float offset = 0.405935764312744140625f;
    const auto& P = tools::runtime_table<erf_p1>::get();
    const auto& Q = tools::runtime_table<erf_q1>::get();
    const T v = z - 0.5f;
    b = offset + tools::evaluate_polynomial(P, v) / tools::evaluate_polynomial(Q, v);
  } else if constexpr (I == 2) {
    static const float offset = 0.50672817230224609375f;
    const auto& P = tools::runtime_table<erf_p2>::get();
    const auto& Q = tools::runtime_table<erf_q2>::get();
    const T v = z - 1.5f;
    b = offset + tools::evaluate_polynomial(P, v) / tools::evaluate_polynomial(Q, v);
  } else if constexpr (I == 3) {
    // Centred on 3.5, not on the interval's start.
    static const float offset = 0.5405750274658203125f;
    const auto& P = tools::runtime_table<erf_p3>::get();
    const auto& Q = tools::runtime_table<erf_q3>::get();
    const T v = z - 3.5f;
    b = offset + tools::evaluate_polynomial(P, v) / tools::evaluate_polynomial(Q, v);
  } else {
    static const float offset = 0.55825519561767578125f;
    const auto& P = tools::runtime_table<erf_p4>::get();
    const auto& Q = tools::runtime_table<erf_q4>::get();
    const T v = 1 / z;
    b = offset + tools::evaluate_polynomial(P, v) / tools::evaluate_polynomial(Q, v);
  }
  // e/z first, then the product: the order shows in the last bit, and in the
  // denormal tail, where both steps round to multiples of 2^-16445, in more
  // than that.
  return (e / z) * b;
}

// erf(z) (complement false) or erfc(z) (complement true) for z >= 0 or a NaN.
template <class T, class Policy>
[[gnu::always_inline]] inline T erf_nonnegative(T z, bool complement, const Policy&, const tools::precision_tag64&) {
  T r;
  if (__builtin_isless(z, 0.5f)) {
    // r = erf(z).
    if (z == 0) {
      r = 0;
    } else if (z < 1e-10) {  // the double nearest 1e-10, just above the long double nearest
      if (complement && z < 0x1p-70L) return 1;  // 1 - erf(z) is 1; erf(z) may be denormal
      if (z < 0x1p-16370L) {
        // z c is below the smallest normal, and its underflow does not
        // reach the sum, normal from z = 0.886 times the smallest normal
        // up; the sum reads the denormal z c, raising the denormal-operand
        // flag for a normal z. Both flags are taken back where the result,
        // and the argument, do not justify them. (No comparison with a
        // denormal limit decides the path: it would raise that flag itself.)
        r = without_underflow_for_normal([](long double t) { return erf_tiny(t); }, z);
      } else {
        r = erf_tiny(z);
      }
    } else {
      r = erf_small(z);
    }
  } else {
    // z >= 0.5 (or a NaN): r = erfc(z), and the sense of the result flips.
    const T cutoff = complement ? T(110) : T(6.4f);
    complement = !complement;
    if (__builtin_isless(z, cutoff)) {
      if (z < 1.5f) {
        r = erfc_upper<1>(z);
      } else if (z < 2.5f) {
        r = erfc_upper<2>(z);
      } else if (z < 4.5f) {
        r = erfc_upper<3>(z);
      } else {
        r = erfc_upper<4>(z);
      }
    } else if ((std::isnan)(z)) {
      // Not 1 or 0: a NaN stays a NaN. The sum quiets a signalling NaN and
      // returns a quiet one unchanged.
      return z + z;
    } else {
      r = 0;
    }
  }
  return complement ? 1 - r : r;
}

// erf(z) (complement false) or erfc(z) (complement true). Raises no error;
// the callers apply the final result check. A negative z is mapped to -z
// with the identity that keeps the small one of erf and erfc direct: erf is
// odd; erfc(z) = 2 - erfc(-z) below -0.5, 1 + erf(-z) on [-0.5, 0). One
// instance of the core serves all four.
template <class T, class Policy>
[[gnu::always_inline]] inline T erf_imp(T z, bool complement, const Policy& pol, const tools::precision_tag64& tag) {
  static_assert(std::is_same<T, long double>::value, "the tables are for the 64-bit significand");
  enum class negative_form { none, negated, two_minus, one_plus };
  negative_form form = negative_form::none;
  // The comparisons that a NaN reaches are quiet ones: it raises nothing on
  // its way to the core's NaN branch.
  if (__builtin_isless(z, 0)) {  // -0 is not negative: it takes the z = 0 branch of the core
    if (!complement) {
      form = negative_form::negated;
    } else if (z < -0.5f) {
      // Below -106.5 erfc(-z) passes through the denormals (e^(-z^2)/z),
      // raising underflow for a result of 2; the flag is taken back. (The C
      // library's ERANGE from expl stays.) The policy and the tag are empty:
      // made afresh, so that nothing of this call's frame escapes into the
      // lambda.
      if (z < -106.5f) {
        return without_underflow_for_normal(
            [](long double t) { return 2 - erf_nonnegative(T(-t), true, Policy(), tools::precision_tag64()); }, z);
      }
      form = negative_form::two_minus;
    } else {
      // Above -2^-70 1 + erf(-z) is 1, and forming erf(-z), which may be
      // denormal, would raise underflow for that normal result.
      if (z > -0x1p-70L) return 1;
      form = negative_form::one_plus;
      complement = false;
    }
    z = -z;
  }
  const T r = erf_nonnegative(z, complement, pol, tag);
  switch (form) {
    case negative_form::negated:
      return -r;
    case negative_form::two_minus:
      return 2 - r;
    case negative_form::one_plus:
      return 1 + r;
    case negative_form::none:
      break;
  }
  return r;
}

// A finite or infinite value's encoding as one number, the exponent field
// above the significand: for encodings in normal form (and the infinities)
// the numbers order as the magnitudes do.
__extension__ typedef unsigned __int128 erf_magnitude;

constexpr erf_magnitude erf_magnitude_of(std::uint16_t field, std::uint64_t significand) {
  return (erf_magnitude(field) << 64) | significand;
}

// The number of a positive normal value; only for constants.
constexpr erf_magnitude erf_magnitude_of(long double v) {
  unsigned field = fp::x87_bits::exponent_bias;
  while (v >= 2) {
    v /= 2;
    ++field;
  }
  while (v < 1) {
    v *= 2;
    --field;
  }
  return erf_magnitude_of(static_cast<std::uint16_t>(field), static_cast<std::uint64_t>(v * 0x1p63L));
}

// The limits of the core's branches as numbers of the encoding.
struct erf_limits {
  static constexpr erf_magnitude infinity = erf_magnitude_of(fp::x87_bits::max_exponent, fp::x87_bits::integer_bit_mask);
  static constexpr erf_magnitude erfc_is_one = erf_magnitude_of(0x1p-70L);
  static constexpr erf_magnitude tiny = erf_magnitude_of(1e-10);  // the double
  static constexpr erf_magnitude half = erf_magnitude_of(0.5L);
  static constexpr erf_magnitude interval2 = erf_magnitude_of(1.5L);
  static constexpr erf_magnitude interval3 = erf_magnitude_of(2.5L);
  static constexpr erf_magnitude interval4 = erf_magnitude_of(4.5L);
  static constexpr erf_magnitude erf_cutoff = erf_magnitude_of(6.4f);
  static constexpr erf_magnitude erfc_tail = erf_magnitude_of(106.5L);
  static constexpr erf_magnitude erfc_cutoff = erf_magnitude_of(110.0L);
  // Below 2^-16370 erf's tiny form may pass through the denormals.
  static constexpr unsigned tiny_unchecked_field = fp::x87_bits::exponent_bias - 16370;
};

// An argument's magnitude compared with limits, from its encoding. Most
// limits have no significand bit below the top 16, so the exponent field and
// those 16 bits, one 32-bit number, decide; the others (6.4f, the double
// 1e-10) look at the whole significand only when the 32 bits are equal.
class erf_encoding {
 public:
  explicit erf_encoding(const fp::x87_bits& b) noexcept
      : significand_(b.significand), top_((std::uint32_t(b.exponent()) << 16) | std::uint32_t(b.significand >> 48)) {}

  bool at_least(erf_magnitude k) const noexcept {
    if (low_bits(k) == 0) return top_ >= top_of(k);
    return top_ > top_of(k) || (top_ == top_of(k) && significand_ >= std::uint64_t(k));
  }
  bool below(erf_magnitude k) const noexcept { return !at_least(k); }
  bool above(erf_magnitude k) const noexcept {
    if (low_bits(k) == 0) return top_ > top_of(k) || (top_ == top_of(k) && (significand_ & low_mask) != 0);
    return top_ > top_of(k) || (top_ == top_of(k) && significand_ > std::uint64_t(k));
  }
  bool equals(erf_magnitude k) const noexcept { return top_ == top_of(k) && significand_ == std::uint64_t(k); }
  unsigned field() const noexcept { return top_ >> 16; }

 private:
  static constexpr std::uint64_t low_mask = (std::uint64_t(1) << 48) - 1;
  static constexpr std::uint32_t top_of(erf_magnitude k) { return std::uint32_t(k >> 48); }
  static constexpr std::uint64_t low_bits(erf_magnitude k) { return std::uint64_t(k) & low_mask; }

  std::uint64_t significand_;
  std::uint32_t top_;
};

// erfc(z) for z in [0.5, cut-off), the interval chosen from z's encoding.
template <class T>
[[gnu::always_inline]] inline T erfc_upper(T z, const erf_encoding& m) {
  if (m.below(erf_limits::interval2)) return erfc_upper<1>(z);
  if (m.below(erf_limits::interval3)) return erfc_upper<2>(z);
  if (m.below(erf_limits::interval4)) return erfc_upper<3>(z);
  return erfc_upper<4>(z);
}

// erf(z) or erfc(z) through the core, with the final result check: the road
// of every argument that erf_checked does not take itself. Out of line, so
// that the status word save of the core's rare underflow steps gives the
// common paths no stack frame.
template <bool Complement, class Policy>
[[gnu::noinline]] long double erf_checked_by_core(const long double& z) noexcept {
  return policies::check_final_result(erf_imp(z, Complement, Policy(), tools::precision_tag64()));
}

// erf(z) or erfc(z) with the final result check: the same values, errno and
// flags as erf_checked_by_core, with the branch decided on the encoding.
// The comparisons of the core decide nothing else for an encoding in normal
// form, a zero or an infinity, and raise nothing for them; every other
// encoding (denormals and pseudo-denormals, whose comparisons raise the
// denormal-operand flag, and the encodings the x87 rejects) is handed to the
// core, as are the two rare paths that take back an underflow flag. A result
// known to be normal, or a constant, needs no final check.
//
// erf's tiny and rational forms are odd functions of z, operation for
// operation: with rounding to nearest, z*(...) and z*1.125 + z*c give for -z
// exactly the negated bits and the same flags, so they are formed on z itself
// rather than on |z| and negated.
template <bool Complement, class Policy>
[[gnu::always_inline]] inline long double erf_checked(const long double& z) noexcept {
  using L = erf_limits;
  const fp::x87_bits b = fp::to_bits(z);
  if (!b.integer_bit()) {
    if (b.exponent() == 0 && b.significand == 0) return Complement ? 1 : 0;  // either zero
    return erf_checked_by_core<Complement, Policy>(z);
  }
  const erf_encoding m(b);
  const bool negative = b.sign();
  if (m.below(L::half)) {
    if (!Complement) {
      if (m.at_least(L::tiny)) return erf_small(z);
      if (m.field() >= L::tiny_unchecked_field) return erf_tiny(z);
      return erf_checked_by_core<Complement, Policy>(z);  // pseudo-denormals too
    }
    if (m.field() == 0) return erf_checked_by_core<Complement, Policy>(z);  // a pseudo-denormal
    if (m.below(L::erfc_is_one)) return 1;
    if (negative) {
      // 1 + erf(-z).
      const long double a = -z;
      if (m.at_least(L::tiny)) return 1 + erf_small(a);
      return 1 + erf_tiny(a);
    }
    if (m.at_least(L::tiny)) return 1 - erf_small(z);
    return 1 - erf_tiny(z);
  }
  // A NaN: quieted, a signalling one with invalid raised, as the core does.
  if (m.above(L::infinity)) return z + z;
  if (!Complement) {
    // 1 - erfc(|z|), negated for a negative z.
    long double r = 1;
    if (m.below(L::erf_cutoff)) r = 1 - erfc_upper(__builtin_fabsl(z), m);
    return negative ? -r : r;
  }
  if (!negative) {
    if (m.at_least(L::erfc_cutoff)) return 0;
    // Up to 106.5 erfc(z) is normal (7.0e-4929 there, some 2000 times the
    // smallest normal value); the denormal results begin near 106.53.
    if (m.below(L::erfc_tail)) return erfc_upper(z, m);
    // Beyond, e^(-z*z) is a denormal that e/z reads, as the final check reads
    // a denormal result: the denormal-operand flag they raise is taken back,
    // z being normal. Underflow and ERANGE stay with the denormal result.
    return without_denormal_operand(
        [](long double t) { return policies::check_final_result(erfc_upper<4>(t)); }, z);
  }
  // z <= -0.5: 2 - erfc(-z), but 1 + erf(0.5) at -0.5 itself.
  if (m.at_least(L::erfc_cutoff)) return 2;
  if (m.above(L::erfc_tail)) return erf_checked_by_core<Complement, Policy>(z);
  const long double a = -z;
  if (m.equals(L::half)) return 1 + (1 - erfc_upper<1>(a));
  return 2 - erfc_upper(a, m);
}

}  // namespace detail

// erf(z) with the final result check.
template <class T, class Policy>
inline typename tools::promote_args<T>::type erf(T z, const Policy&) {
  using result_type = typename tools::promote_args<T>::type;
  static_assert(std::is_same<result_type, long double>::value, "the tables are for the 64-bit significand");
  return detail::erf_checked<false, Policy>(tools::promote_to<result_type>(z));
}

namespace detail {
// Fills all eleven erf tables while the library loads: one evaluation in each
// branch of the core (the tiny form, then each interval); the results are
// discarded.
template <class T, class Policy, class Tag>
struct erf_initializer : initializer_base<erf_initializer<T, Policy, Tag>> {
  static void do_init() noexcept {
    erf(static_cast<T>(1e-12), Policy());  // the double nearest 1e-12, widened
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
