// Polynomial and rational evaluation, argument promotion, the precision tag.
//
// Coefficient order, for every table of the library: entry i multiplies z^i
// (entry 0 is the constant term).
//
// The scheme is a second-order Horner recurrence: the even and the odd powers
// are gathered in two independent chains in z^2, and the odd chain is
// multiplied by z at the end. The chains are independent, so they overlap in
// the pipeline; the order of the operations inside each chain is fixed, and
// every table's published accuracy is for exactly this order.
#pragma once

#include <cstddef>
#include <type_traits>

namespace orv_kestle {
namespace math {
namespace tools {

// The significand width a core is computed for; only 64 exists here.
using precision_tag64 = std::integral_constant<int, 64>;

// The result type of a function of up to six arguments: long double if any
// argument is long double, else double if any is double or an integer, else
// float.
template <class T1, class T2 = float, class T3 = float, class T4 = float, class T5 = float,
          class T6 = float>
struct promote_args {
 private:
  template <class T>
  using widened = std::conditional_t<std::is_integral<T>::value, double, T>;

 public:
  using type = decltype(widened<T1>() + widened<T2>() + widened<T3>() + widened<T4>() +
                        widened<T5>() + widened<T6>());
};

// x as the type R: x itself, not a copy, when it already is an R.
template <class R, class T>
inline decltype(auto) promote_to(const T& x) noexcept {
  if constexpr (std::is_same<R, T>::value) {
    return (x);
  } else {
    return static_cast<R>(x);
  }
}

// A long double held as two doubles: hi, the value rounded to double, and lo,
// the rest, which has at most 11 significant bits and so is a double too.
// hi + lo is the value exactly, and their sum, formed in the x87 with 64-bit
// precision, is exact and raises nothing. The 80-bit load of the value is
// microcoded on this processor and costs over three times the throughput of
// the two 8-byte loads and the add; a rational's 14 to 18 coefficient loads
// had been most of its throughput cost.
struct split_long_double {
  double hi, lo;
};

// A coefficient as the evaluation reads it: the value itself, or the exact
// sum of its two halves.
inline long double load_coefficient(const long double& c) noexcept { return c; }
inline long double load_coefficient(const split_long_double& c) noexcept {
  return static_cast<long double>(c.hi) + static_cast<long double>(c.lo);
}

namespace detail {
// E + O*x with E and O the even and odd chains in x2 of the polynomial whose
// coefficient of x^k is b(k); b maps the index so that one routine serves the
// direct and the reversed order.
template <std::size_t N, bool Reversed, class T, class V>
inline V even_odd_chains(const T (&c)[N], const V& x, const V& x2) {
  auto b = [&c](std::size_t k) { return load_coefficient(Reversed ? c[N - 1 - k] : c[k]); };
  if constexpr (N == 1) {
    return V(b(0));
  } else {
    constexpr std::size_t e = (N - 1) & ~std::size_t(1);   // largest even index below N
    constexpr std::size_t o = (N % 2 == 0) ? N - 1 : N - 2;  // largest odd index below N
    // The trip counts are constants: unrolled, each chain is straight-line
    // code that the two chains of a ratio can interleave.
    V even = b(e);
#pragma GCC unroll 16
    for (std::size_t j = e; j >= 2; j -= 2) even = even * x2 + b(j - 2);
    V odd = b(o);
#pragma GCC unroll 16
    for (std::size_t j = o; j >= 3; j -= 2) odd = odd * x2 + b(j - 2);
    return even + odd * x;
  }
}
}  // namespace detail

// a[0] + a[1]*z + ... + a[N-1]*z^(N-1).
template <std::size_t N, class T, class V>
inline V evaluate_polynomial(const T (&a)[N], const V& z) {
  const V x2 = z * z;
  return detail::even_odd_chains<N, false>(a, z, x2);
}

// (num[0] + ... + num[N-1]*z^(N-1)) / (denom[0] + ... + denom[N-1]*z^(N-1)).
// Above 1 (and for a NaN) both polynomials are evaluated in w = 1/z with the
// order reversed, that is z^-(N-1) times each; the ratio is the same and no
// power of a large z is formed. The test is on z, not |z|: negative arguments
// always take the direct order. w^2 is one division 1/(z*z), not w*w.
template <std::size_t N, class T, class U, class V>
inline V evaluate_rational(const T (&num)[N], const U (&denom)[N], const V& z) {
  // Numerator, then denominator: with four chains at once the x87 register
  // stack overflows into memory; two at a time it does not. The operations of
  // each chain, and so the result, are the same in either order.
  //
  // Each branch opens with a compiler barrier: both read the same
  // coefficients, and without it the compiler loads all of them before the
  // test and keeps them spilled to the stack as 80-bit values. The operations
  // and their order are unchanged.
  V n, d;
  if (z <= 1) {
    __asm__("" ::: "memory");
    const V x2 = z * z;
    n = detail::even_odd_chains<N, false>(num, z, x2);
    __asm__("" : "+m"(n));
    d = detail::even_odd_chains<N, false>(denom, z, x2);
  } else {
    __asm__("" ::: "memory");
    const V w = 1 / z;
    const V w2 = 1 / (z * z);
    n = detail::even_odd_chains<N, true>(num, w, w2);
    __asm__("" : "+m"(n));
    d = detail::even_odd_chains<N, true>(denom, w, w2);
  }
  return n / d;
}

}  // namespace tools
}  // namespace math
}  // namespace orv_kestle
