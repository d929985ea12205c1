// The gamma function and the logarithm of its absolute value.
//
// Method
//   tgamma(z):
//     z = 0, -inf, negative integers   pole error.
//     z <= -20                  reflection, Gamma(z) = -pi / (z sin(pi z) Gamma(-z)).
//                               sin(pi z) is taken as sin(pi d) with d the
//                               distance of -z to its nearest integer, so the
//                               sine's argument is small and exact to the
//                               rounding of pi d; the sign comes from the
//                               parity of floor(-z).
//     -20 < z < 0               shift up, Gamma(z) = Gamma(z + k) / (z (z + 1)...):
//                               at most 20 exact additions, into (0, 1).
//     integers 1 to 169         the factorial table, (z - 1)!.
//     0 < z < sqrt(eps)         1/z - gamma_E: the next term, about 0.99 z, is
//                               below eps relative to 1/z.
//     otherwise                 Lanczos, lanczos_sum(z) zgh^(z - 0.5) / e^zgh. Once
//                               z ln(zgh) exceeds 11356 the power alone would
//                               overflow, so it is split in two halves,
//                               (L(z) h / e^zgh) h with h = zgh^(z/2 - 1/4).
//   lgamma(z):
//     z <= -sqrt(eps)           reflection, ln pi - lgamma(-z) - ln|z sin(pi z)|.
//     |z| < sqrt(eps)           ln|1/z - gamma_E|; up to 2^-16384, where 1/z
//                               overflows, -ln|z| (gamma_E is then far below an ulp).
//     sqrt(eps) <= z < 15       rational approximations on (1, 1.5], (1.5, 2] and
//                               [2, 3), reached by the recurrence
//                               Gamma(z + 1) = z Gamma(z). Each has the form
//                               r (Y + R) where r vanishes at the roots 1 and 2, so
//                               the relative error holds near them and the results
//                               at 1 and 2 are exact zeros.
//     15 <= z < 100             ln(tgamma(z)): tgamma is finite and accurate there.
//     z >= 100                  ln(lanczos_sum_expG_scaled(z)) + (ln zgh - 1)(z - 0.5),
//                               which never forms e^zgh or a large power.
//
// Both public functions run inside exception_flag_guard: the caller's
// floating-point exception flags come back as they were, errno keeps every
// report.
#pragma once

#include <cmath>
#include <cstdint>

#include "math/exact_ops.hpp"
#include "math/factorials.hpp"
#include "math/fp_environment.hpp"
#include "math/fp_bits.hpp"
#include "math/lanczos.hpp"
#include "math/load_time.hpp"
#include "math/policies.hpp"
#include "math/runtime_table.hpp"
#include "math/tools.hpp"

namespace orv_kestle {
namespace math {
namespace detail {

// The long double nearest to pi, and ln pi.
constexpr long double gamma_pi = 3.14159265358979323851e+0L;
constexpr long double gamma_ln_pi = 1.14472988584940017418e+0L;
// Euler's constant.
constexpr long double euler_gamma = 5.77215664901532860616e-1L;
// 2^-16384, the reciprocal of the largest finite value rounded: at and below
// it 1/z overflows.
constexpr long double one_div_max_value = 8.40525785778023376566e-4933L;

// For a > 0 not an integer: the distance d <= 0.5 of a to its nearest integer
// and the sign (+1 or -1) of sin(pi a), as sin(pi a) = sign * sin(pi d).
// a < 2^63, since every long double from 2^63 up is an integer, so floor(a)
// converts exactly.
template <class T>
inline T reflection_distance(T a, T* sign) {
  const T n = fp::floor(a);
  T d;
  if ((static_cast<std::uint64_t>(n) & 1) == 0) {
    d = a - n;
    *sign = 1;
  } else {
    d = n + 1 - a;
    *sign = -1;
  }
  if (d > 0.5L) d = 1 - d;
  return d;
}

// result * Gamma(z) for z > 0 (and for +inf and NaN): the factorial table,
// the tiny branch and the Lanczos step. Inline in its callers, so the
// argument is read where they hold it.
template <class T, class Policy, class Lanczos>
[[gnu::always_inline]] inline T gamma_positive_imp(const T& z, T result, const Policy& pol, const Lanczos&) {
  if (fp::floor(z) == z && z < 170.0f) {
    // Only the integers 1 to 169 get here (+inf fails z < 170).
    const int n = static_cast<int>(z);
    return result * unchecked_factorial<T>(static_cast<unsigned>(n - 1));
  }

  if (z < fp::root_epsilon) {
    // At 2^-16384 itself 1/z rounds to +inf unreported; Gamma exceeds the
    // largest finite value there as well, and the final check reports it.
    // The limit 2^-16384 is a denormal, and a comparison reading it would
    // raise the denormal-operand flag for every tiny z (which the flag guard
    // then has to take back, at the cost of an fnstenv/fldenv): z and the
    // limit are both scaled by 2^64 first, exactly, so the comparison reads
    // normal numbers and decides the same.
    if (z * 0x1p64L < one_div_max_value * 0x1p64L) result = policies::report_overflow_error<T>(pol);
    return result * ((1 / z) - euler_gamma);
  }

  // Lanczos; NaN and +inf come here too.
  const T zgh = (z + static_cast<T>(Lanczos::g())) - 0.5L;
  // zgh^(z - 0.5) is finite where ln of it is below 11356 < ln(largest
  // finite). Up to z = 1024 that holds without asking logl: z ln(zgh) <=
  // 1024 ln(1035.8) < 7110 (and logl of zgh > 0 reports nothing).
  if (z <= 1024.0f) {
    // The C library's calls first, then the Lanczos sum, which does not
    // depend on them: formed after the calls it overlaps their end. The
    // same roundings of the same values: no bit, flag or errno changes.
    const T pe = ::powl(zgh, z - 0.5L) / ::expl(zgh);
    result *= Lanczos::lanczos_sum(z);
    return result * pe;
  }
  // The calls before the sum here too.
  const T lzgh = ::logl(zgh);
  if (!(z * lzgh > 11356.0f)) {
    const T pe = ::powl(zgh, z - 0.5L) / ::expl(zgh);
    result *= Lanczos::lanczos_sum(z);
    return result * pe;
  }
  result *= Lanczos::lanczos_sum(z);
  if ((z * lzgh) * 0.5L > 11356.0f) {
    const T inf = policies::report_overflow_error<T>(pol);
    return std::signbit(result) ? -inf : inf;
  }
  // Each half-power is finite; the product may still overflow.
  const T hp = ::powl(zgh, (z * 0.5L) - 0.25L);
  result *= hp / ::expl(zgh);
  if (result > fp::max_value / hp) {
    const T inf = policies::report_overflow_error<T>(pol);
    return std::signbit(result) ? -inf : inf;
  }
  return result * hp;
}

// Gamma(z) for z <= 0: the poles, the reflection and the shift up into
// (0, 1). Out of line: the recursion of the reflection and the slow paths
// stay out of the positive branch's way.
template <class T, class Policy, class Lanczos>
[[gnu::noinline]] T gamma_nonpositive_imp(T z, const Policy& pol, const Lanczos& l) {
  T result = 1;
  if (fp::floor(z) == z) return policies::report_pole_error<T>(pol);
  if (z <= -20.0f) {
    // -z >= 20: Gamma(-z) from the positive branch, gamma_positive_imp.
    const T G = gamma_positive_imp(T(-z), T(1), pol, l);
    const T a = -z;
    T s;
    const T d = reflection_distance(a, &s);
    const T t = ::sinl(d * gamma_pi) * (s * a);  // z sin(pi z)
    const T prod = t * G;
    if (std::fabs(prod) < 1 && std::fabs(prod) * fp::max_value < gamma_pi) {
      const T inf = policies::report_overflow_error<T>(pol);
      return std::signbit(prod) ? inf : -inf;
    }
    const T r = -gamma_pi / prod;
    // G = +inf (from about -z > 1755.5) makes r = 0: reported as underflow.
    if (r == 0) return policies::report_underflow_error<T>(pol);
    const T ar = std::fabs(r);
    if (std::isnan(r) || ar > fp::max_value || ar >= fp::min_normal) return r;
    return policies::report_denormal_result(r);
  }
  // Into (0, 1); while |z| < 20 and z is not an integer each sum is exact.
  while (z < 0) {
    result /= z;
    z += 1;
  }
  // Each sum above is exact at 64 bits, so z is never 0 here from an export,
  // which runs under the default control word; the test keeps the core from
  // reading the factorial table below its start should it be called under a
  // narrower precision control, where the sums round and may land on 0.
  if (z == 0) return policies::report_pole_error<T>(pol);
  return gamma_positive_imp(z, result, pol, l);
}

// Gamma(z) for z > 0 out of line, for lgamma on [15, 100): the factorial-table
// test needs z in memory, and inline its copy of z would be made on every path
// of lgamma; out of line, only this branch passes a copy.
template <class T, class Policy, class Lanczos>
[[gnu::noinline]] T gamma_positive_out_of_line(const T& z, const Policy& pol, const Lanczos& l) {
  return gamma_positive_imp(z, T(1), pol, l);
}

template <class T, class Policy, class Lanczos>
[[gnu::always_inline]] inline T gamma_imp(const T& z, const Policy& pol, const Lanczos& l) {
  [[maybe_unused]] static const char* const function = "orv_kestle::math::tgamma<%1%>(%1%)";
  if (z <= 0) return gamma_nonpositive_imp(z, pol, l);
  return gamma_positive_imp(z, T(1), pol, l);
}

// [2, 3), v = z - 2: ln Gamma(z) ~ (z + 1)(z - 2)(Y + P(v)/Q(v)); Q[0] = 1.
// Y + P/Q is within 2^-66.9 of ln Gamma(z)/((z + 1)(z - 2)), relative (at
// worst next to 2).
struct lgamma_small_a_p {
  static constexpr long double values[7] = {
      -1.80355685678449379115e-2L, 2.51266496199896786828e-2L,  4.94103151567532234261e-2L,
      1.72491608709613993962e-2L,  -2.59453563205438108897e-4L, -5.41009869215204396365e-4L,
      -3.24588649825948492079e-5L,
  };
};
struct lgamma_small_a_q {
  static constexpr long double values[8] = {
      1.00000000000000000000e+0L, 1.96202987197795200689e+0L,  1.48019669424231326699e+0L,
      5.41391432071720958357e-1L, 9.88504251128010129462e-2L,  8.21309674648893393293e-3L,
      2.24936291922115757601e-4L, -2.23352763208617092961e-7L,
  };
};

// (1, 1.5], v = z - 1: ln Gamma(z) ~ (z - 1)(z - 2)(Y + P(v)/Q(v)); Q[0] = 1.
// Y + P/Q is within 2^-66.7 of ln Gamma(z)/((z - 1)(z - 2)), relative (at
// worst at 1.5).
struct lgamma_small_b_p {
  static constexpr long double values[7] = {
      4.90622454069039543528e-2L,  -9.69117530159521214556e-2L, -4.14983358359495381961e-1L,
      -4.06567124211938417345e-1L, -1.58413586390692192211e-1L, -2.40149820648571559886e-2L,
      -1.00346687696279557414e-3L,
  };
};
struct lgamma_small_b_q {
  static constexpr long double values[7] = {
      1.00000000000000000000e+0L, 3.02349829846463038748e+0L, 3.48739585360723852573e+0L,
      1.91415588274426679200e+0L, 5.07137738614363510828e-1L, 5.77039722690451849639e-2L,
      1.95768102601107189181e-3L,
  };
};

// (1.5, 2], v = 2 - z: ln Gamma(z) ~ (z - 1)(z - 2)(Y + P(v)/Q(v)); Q[0] = 1.
// Y + P/Q is within 2^-66.9 of ln Gamma(z)/((z - 1)(z - 2)), relative (at
// worst next to 2).
struct lgamma_small_c_p {
  static constexpr long double values[6] = {
      -2.92329721830270012345e-2L, 1.44216267757192309189e-1L,  -1.42440390738631274137e-1L,
      5.42809694055053558145e-2L,  -8.50535976868336437731e-3L, 4.31171342679297331229e-4L,
  };
};
struct lgamma_small_c_q {
  static constexpr long double values[7] = {
      1.00000000000000000000e+0L,  -1.50169356054485044491e+0L, 8.46973248876495016116e-1L,
      -2.20095151814995745556e-1L, 2.55827971559758699889e-2L,  -1.00666795539143372764e-3L,
      -8.27193521891290553623e-7L,
  };
};

// ln Gamma(z) for sqrt(eps) <= z < 15, given zm1 = z - 1 and zm2 = z - 2 each
// rounded once from z (exact near 1 and 2, where they carry the root).
template <class T, class Policy, class Lanczos>
[[gnu::always_inline]] inline T lgamma_small_imp(T z, T zm1, T zm2, const tools::precision_tag64&, const Policy&, const Lanczos&) {
  T result = 0;
  if (zm1 == 0 || zm2 == 0) return 0;  // ln Gamma(1) = ln Gamma(2) = 0 exactly

  if (z > 2) {
    // Down into [2, 3) by ln Gamma(z) = ln Gamma(z - 1) + ln(z - 1).
    if (z >= 3) {
      do {
        z -= 1;
        result += ::logl(z);
      } while (z >= 3);
      zm2 = z - 2;
    }
    static const float Y = 0.158963680267333984375f;
    const auto& P = tools::runtime_table<lgamma_small_a_p>::split();
    const auto& Q = tools::runtime_table<lgamma_small_a_q>::split();
    const T r = (z + 1.0f) * zm2;
    const T R = tools::evaluate_polynomial(P, zm2) / tools::evaluate_polynomial(Q, zm2);
    return (r * Y + r * R) + result;
  }

  if (z < 1) {
    // Up into (1, 2) by ln Gamma(z) = ln Gamma(z + 1) - ln z.
    result = T(0) - ::logl(z);
    zm2 = zm1;
    zm1 = z;
    z = z + 1;
  }
  if (z <= 1.5f) {
    const auto& P = tools::runtime_table<lgamma_small_b_p>::split();
    const auto& Q = tools::runtime_table<lgamma_small_b_q>::split();
    const T r = zm2 * zm1;
    const T R = tools::evaluate_polynomial(P, zm1) / tools::evaluate_polynomial(Q, zm1);
    return (r * 0.52815341949462890625f + R * r) + result;
  }
  const auto& P = tools::runtime_table<lgamma_small_c_p>::split();
  const auto& Q = tools::runtime_table<lgamma_small_c_q>::split();
  const T r = zm1 * zm2;
  const T v = -zm2;
  const T R = tools::evaluate_polynomial(P, v) / tools::evaluate_polynomial(Q, v);
  return (r * R + r * 0.452017307281494140625f) + result;
}

// ln|Gamma(z)| for every z that is not at or below -sqrt(eps): the tiny
// arguments of either sign, the positive ones, +inf and NaN. Inline in the
// export: its argument is read where the caller stored it, and no call
// separates it from the flag guard around it. The pole at zero leaves *sign
// unwritten.
template <class T, class Policy, class Lanczos>
[[gnu::always_inline]] inline T lgamma_above_reflection_imp(const T& z, const Policy& pol, const Lanczos& l,
                                                             int* sign) {
  T result;
  int s = 1;
  if (z < fp::root_epsilon) {
    if (z == 0) return policies::report_pole_error<T>(pol);
    // 1/z overflows from |z| = 2^-16384 down, that point included: there
    // -ln|z| is the value to the last bit, since gamma_E is far below an ulp.
    // Compared after an exact scaling by 2^64, as in gamma_positive_imp, so
    // that no operand is the denormal limit.
    if (std::fabs(z) * 0x1p64L <= one_div_max_value * 0x1p64L) {
      result = -::logl(std::fabs(z));
    } else {
      result = ::logl(std::fabs((1 / z) - euler_gamma));
    }
    s = z < 0 ? -1 : 1;
  } else if (z < 15.0f) {
    result = lgamma_small_imp(z, T(z - 1.0f), T(z - 2.0f), tools::precision_tag64(), pol, l);
  } else if (z < 100.0f) {
    // Gamma(z) < 1e156 here: no report is possible. z > 0: gamma_imp takes
    // its positive branch.
    result = ::logl(gamma_positive_out_of_line(z, pol, l));
  } else {
    // z >= 100, +inf and NaN.
    const T zgh = (z + static_cast<T>(Lanczos::g())) - 0.5L;
    const T lzgh = ::logl(zgh);
    result = ::logl(Lanczos::lanczos_sum_expG_scaled(z)) + (lzgh - 1) * (z - 0.5L);
  }
  if (sign) *sign = s;
  return result;
}

// ln|Gamma(z)| for z <= -sqrt(eps), by reflection; out of line, as the
// reflection is the one slow path.
template <class T, class Policy, class Lanczos>
[[gnu::noinline]] T lgamma_reflection_imp(const T& z, const Policy& pol, const Lanczos& l, int* sign) {
  if (fp::floor(z) == z) return policies::report_pole_error<T>(pol);
  const T a = -z;
  T u;
  const T d = reflection_distance(a, &u);
  const T t = ::sinl(d * gamma_pi) * (a * u);  // z sin(pi z)
  // a >= sqrt(eps): lgamma_imp(a) takes none but the branches above.
  const T L = lgamma_above_reflection_imp(a, pol, l, static_cast<int*>(nullptr));
  // Gamma(z) = -pi / (t Gamma(-z)) with Gamma(-z) > 0.
  const bool t_negative = t < 0;
  const T result = (gamma_ln_pi - L) - ::logl(t_negative ? -t : t);
  if (sign) *sign = t_negative ? 1 : -1;
  return result;
}

// ln|Gamma(z)|; if sign is not null it receives the sign of Gamma(z) (+1 or
// -1) on every exit but the pole reports, which leave it unwritten.
template <class T, class Policy, class Lanczos>
[[gnu::always_inline]] inline T lgamma_imp(const T& z, const Policy& pol, const Lanczos& l, int* sign) {
  [[maybe_unused]] static const char* const function = "orv_kestle::math::lgamma<%1%>(%1%)";
  if (z <= -fp::root_epsilon) return lgamma_reflection_imp(z, pol, l, sign);
  return lgamma_above_reflection_imp(z, pol, l, sign);
}

}  // namespace detail

namespace detail {
// Whether lgamma_imp(z) calls none of the C library's mathematical functions
// (which may compute in SSE arithmetic): 1 <= z < 3, where it
// returns 0 or evaluates the rational of (1, 1.5], (1.5, 2] or [2, 3) with no
// reduction step. Told from the encoding: sign 0 and exponent field 0x3FFF
// ([1, 2)), or field 0x4000 with the significand below 1.5 * 2^63 ([2, 3)),
// the integer bit set in both (an encoding without it is no number to the
// x87, and takes the NaN branch).
inline bool lgamma_calls_no_c_library(const long double& z) noexcept {
  const fp::x87_bits b = fp::to_bits(z);
  if (!b.integer_bit()) return false;
  return b.sign_exponent == 0x3FFF || (b.sign_exponent == 0x4000 && b.significand < 0xC000000000000000u);
}
template <class T>
inline bool lgamma_calls_no_c_library(const T&) noexcept {
  return false;
}

// Whether gamma_imp(z) certainly calls none of the C library's mathematical
// functions (errno's is no such function): the poles (a
// zero, a negative integer, -inf), the factorial table (the integers 1 to
// 169) and the tiny branch below 2^-32 (< sqrt(eps)). Told from the
// encoding; every other argument answers false, the ones that call nothing
// as well (the guard then saves MXCSR for nothing, which changes no flag).
inline bool tgamma_calls_no_c_library(const long double& z) noexcept {
  const fp::x87_bits b = fp::to_bits(z);
  const unsigned field = b.exponent();
  if (b.is_zero()) return true;
  if (field == fp::x87_bits::max_exponent) return b.sign() && b.is_infinity();
  if (b.is_rejected()) return false;
  if (field < fp::x87_bits::exponent_bias) return !b.sign() && field < 0x3FDF;  // 0 < z < 2^-32
  const unsigned e = field - fp::x87_bits::exponent_bias;  // |z| in [2^e, 2^(e+1))
  if (e < 63 && (b.significand << (e + 1)) != 0) return false;  // not an integer
  if (b.sign()) return true;                                     // negative integer: pole
  return e <= 7 && (b.significand >> (63 - e)) < 170;
}
template <class T>
inline bool tgamma_calls_no_c_library(const T&) noexcept {
  return false;
}
}  // namespace detail

// Gamma(z) with the final result check, inside the exception-flag guard.
template <class T, class Policy>
[[gnu::always_inline]] inline typename tools::promote_args<T>::type tgamma(const T& z, const Policy& pol) {
  detail::exception_flag_guard guard(!detail::tgamma_calls_no_c_library(z));
  detail::exception_flag_guard::read_after(z);
  typename tools::promote_args<T>::type r =
      policies::check_final_result(detail::gamma_imp(z, pol, lanczos::lanczos17m64()));
  detail::exception_flag_guard::keep(r);
  return r;
}


// ln|Gamma(z)| with the final result check, inside the exception-flag guard.
template <class T, class Policy>
[[gnu::always_inline]] inline typename tools::promote_args<T>::type lgamma(const T& z, const Policy& pol) {
  detail::exception_flag_guard guard(!detail::lgamma_calls_no_c_library(z));
  detail::exception_flag_guard::read_after(z);
  typename tools::promote_args<T>::type r = policies::check_final_result(
      detail::lgamma_imp(z, pol, lanczos::lanczos17m64(), static_cast<int*>(nullptr)));
  detail::exception_flag_guard::keep(r);
  return r;
}

namespace detail {
// Fills the three pairs of lgamma_small_imp's tables while the library loads,
// by evaluating one argument in each interval (A, B, C); the results are
// discarded.
template <class T, class Policy>
struct lgamma_initializer : initializer_base<lgamma_initializer<T, Policy>> {
  static void do_init() noexcept {
    lgamma(T(2.5), Policy());
    lgamma(T(1.25), Policy());
    lgamma(T(1.75), Policy());
  }
};
}  // namespace detail

}  // namespace math
}  // namespace orv_kestle
