// Error policies, the error reports and the final result check.
//
// A policy is an empty type that carries its settings in its template
// arguments. The library uses one setting for every error kind: set errno and
// return a defined value. Reports are not exits: each returns its value to the
// site that raised it, which returns it or goes on computing with it.
#pragma once

#include <cerrno>
#include <limits>
#include <type_traits>

#include "math/fp_bits.hpp"

namespace orv_kestle {
namespace math {
namespace policies {

// What a policy does with an error. Only errno reporting exists here.
enum error_policy_type { errno_on_error = 1 };

template <int N> struct domain_error { static constexpr error_policy_type value = static_cast<error_policy_type>(N); };
template <int N> struct pole_error { static constexpr error_policy_type value = static_cast<error_policy_type>(N); };
template <int N> struct overflow_error { static constexpr error_policy_type value = static_cast<error_policy_type>(N); };
template <int N> struct evaluation_error { static constexpr error_policy_type value = static_cast<error_policy_type>(N); };
template <int N> struct rounding_error { static constexpr error_policy_type value = static_cast<error_policy_type>(N); };
template <bool B> struct promote_float { static constexpr bool value = B; };
template <bool B> struct promote_double { static constexpr bool value = B; };
struct default_policy {};

template <class A1 = default_policy, class A2 = default_policy, class A3 = default_policy,
          class A4 = default_policy, class A5 = default_policy, class A6 = default_policy,
          class A7 = default_policy, class A8 = default_policy, class A9 = default_policy,
          class A10 = default_policy, class A11 = default_policy, class A12 = default_policy,
          class A13 = default_policy>
struct policy {};

// The library's policy, and the same without the promotion components (used by
// the cube root and the neighbouring-value cores). They report identically.
using c99_policy = policy<domain_error<1>, pole_error<1>, overflow_error<1>, evaluation_error<1>,
                          rounding_error<1>, promote_float<false>, promote_double<false>>;
using c99_policy_no_promotion =
    policy<domain_error<1>, pole_error<1>, overflow_error<1>, evaluation_error<1>, rounding_error<1>>;

namespace detail {
// The setting of error kind K in a policy's argument list; 0 when absent.
template <template <int> class K, class... A> struct setting_of : std::integral_constant<int, 0> {};
template <template <int> class K, int N, class... Rest>
struct setting_of<K, K<N>, Rest...> : std::integral_constant<int, N> {};
template <template <int> class K, class First, class... Rest>
struct setting_of<K, First, Rest...> : setting_of<K, Rest...> {};

template <template <int> class K, class Policy> struct policy_setting;
template <template <int> class K, class... A>
struct policy_setting<K, policy<A...>> : setting_of<K, A...> {};

template <template <int> class K, class Policy>
constexpr void require_errno_reporting() {
  static_assert(policy_setting<K, Policy>::value == errno_on_error,
                "every error kind of this library is reported through errno");
}
}  // namespace detail

// Domain error: EDOM and the library's quiet NaN.
template <class T, class Policy>
inline T report_domain_error(const Policy&) noexcept {
  detail::require_errno_reporting<domain_error, Policy>();
  errno = EDOM;
  return fp::quiet_nan;
}

// Pole error: reported exactly as a domain error.
template <class T, class Policy>
inline T report_pole_error(const Policy&) noexcept {
  detail::require_errno_reporting<pole_error, Policy>();
  errno = EDOM;
  return fp::quiet_nan;
}

// Overflow error: ERANGE and +inf; a site whose result is negative negates it.
template <class T, class Policy>
inline T report_overflow_error(const Policy&) noexcept {
  detail::require_errno_reporting<overflow_error, Policy>();
  errno = ERANGE;
  return std::numeric_limits<T>::infinity();
}

// Underflow error: ERANGE and +0.
template <class T, class Policy>
inline T report_underflow_error(const Policy&) noexcept {
  errno = ERANGE;
  return T(0);
}

// A nonzero denormal result: ERANGE, the value unchanged.
template <class T>
inline T report_denormal_result(T value) noexcept {
  errno = ERANGE;
  return value;
}

// No operation of the library raises an evaluation error; were one raised it
// would be reported as a domain error.
template <class T, class Policy>
inline T report_evaluation_error(const Policy&) noexcept {
  detail::require_errno_reporting<evaluation_error, Policy>();
  errno = EDOM;
  return fp::quiet_nan;
}

// Rounding error: v cannot be converted to R. ERANGE, and the largest value of
// R for v > 0, the lowest otherwise (a NaN included).
template <class R, class Policy>
inline R report_rounding_error(long double v, const Policy&) noexcept {
  detail::require_errno_reporting<rounding_error, Policy>();
  errno = ERANGE;
  if constexpr (std::is_floating_point<R>::value) {
    return v > 0 ? R(fp::max_value) : R(-fp::max_value);
  } else {
    return v > 0 ? std::numeric_limits<R>::max() : std::numeric_limits<R>::min();
  }
}

// The final result check: an infinite result and a nonzero denormal result set
// ERANGE and are returned unchanged. Both comparisons are false for a NaN, so a
// NaN passes without a report; so does a zero of either sign. They are quiet
// comparisons: a quiet NaN raises no invalid here.
inline long double check_final_result(long double r) noexcept {
  const long double a = __builtin_fabsl(r);
  if (__builtin_isgreater(a, fp::max_value)) {
    errno = ERANGE;
  } else if (r != 0 && __builtin_isless(a, fp::min_normal)) {
    report_denormal_result(r);
  }
  return r;
}

}  // namespace policies
}  // namespace math
}  // namespace orv_kestle
