/* C99 mathematical functions for the x87 80-bit long double.
 *
 * Every function reports failure only through errno (EDOM or ERANGE) together
 * with a defined return value; none ever clears errno, and none throws.
 * tgamma and lgamma leave the caller's floating-point exception flags as they
 * found them. Any number of threads may call any function at once.
 * docs/reference.md lists each function's domain, special values and reports.
 *
 * The header compiles warning-free as C89 (long long through GCC's and clang's
 * __extension__) and every later C standard, their GNU dialects included, and
 * as C++11 and later. */
#ifndef ORV_KESTLE_MATH_C99L_H
#define ORV_KESTLE_MATH_C99L_H

/* The release this header belongs to, and the one place the release is
   written: the build takes its version from these three lines. The shared
   object's soname carries the whole version
   (liborv_kestle_math_c99l.so.MAJOR.MINOR.PATCH): a program runs with the
   release it was linked against only. ORV_KESTLE_MATH_C99L_VERSION is
   MAJOR * 10000 + MINOR * 100 + PATCH, for comparisons in #if. */
#define ORV_KESTLE_MATH_C99L_VERSION_MAJOR 1
#define ORV_KESTLE_MATH_C99L_VERSION_MINOR 57
#define ORV_KESTLE_MATH_C99L_VERSION_PATCH 0
#define ORV_KESTLE_MATH_C99L_VERSION                                                    \
  (ORV_KESTLE_MATH_C99L_VERSION_MAJOR * 10000 + ORV_KESTLE_MATH_C99L_VERSION_MINOR * 100 + \
   ORV_KESTLE_MATH_C99L_VERSION_PATCH)

#if defined(__cplusplus) && __cplusplus < 201103L
#error "orv_kestle_math_c99l.h needs C++11 or later when compiled as C++ (or include it from C)"
#endif

/* The functions take and return the x87 80-bit long double of the x86-64
   ABI (64-bit significand, stored in 16 bytes). A compilation for another
   architecture (-m32 included, whose long double takes 12 bytes), or whose
   long double is another format (-mlong-double-64, -mlong-double-128), would
   pass and read other bits, so it stops here. */
#if !defined(__x86_64__)
#error "orv_kestle_math_c99l.h is for x86-64 only: the library is built for the x86-64 ABI and its 80-bit long double; this compilation targets another architecture (-m32?)"
#elif defined(__LDBL_MANT_DIG__) && defined(__SIZEOF_LONG_DOUBLE__)
#if __LDBL_MANT_DIG__ != 64 || __SIZEOF_LONG_DOUBLE__ != 16
#error "orv_kestle_math_c99l.h needs long double in the x87 80-bit format (64-bit significand, 16 bytes); this compilation has another (-mlong-double-64 or -mlong-double-128?)"
#endif
#else
#include <float.h>
#if LDBL_MANT_DIG != 64
#error "orv_kestle_math_c99l.h needs long double in the x87 80-bit format (64-bit significand, 16 bytes); this compilation has another"
#endif
#endif

#if defined(ORV_KESTLE_MATH_BUILDING)
#define ORV_KESTLE_MATH_API __attribute__((visibility("default")))
#else
#define ORV_KESTLE_MATH_API
#endif

#ifdef __cplusplus
#define ORV_KESTLE_MATH_NOEXCEPT noexcept
extern "C" {
#else
#define ORV_KESTLE_MATH_NOEXCEPT
#endif

/* long long is C99; GCC and clang accept it in C89 too when marked. */
#if !defined(__cplusplus) && (!defined(__STDC_VERSION__) || __STDC_VERSION__ < 199901L) && defined(__GNUC__)
#define ORV_KESTLE_MATH_LONG_LONG __extension__ long long
#else
#define ORV_KESTLE_MATH_LONG_LONG long long
#endif

ORV_KESTLE_MATH_API long double orv_kestle_acoshl(long double x) ORV_KESTLE_MATH_NOEXCEPT;
ORV_KESTLE_MATH_API long double orv_kestle_asinhl(long double x) ORV_KESTLE_MATH_NOEXCEPT;
ORV_KESTLE_MATH_API long double orv_kestle_atanhl(long double x) ORV_KESTLE_MATH_NOEXCEPT;
ORV_KESTLE_MATH_API long double orv_kestle_cbrtl(long double x) ORV_KESTLE_MATH_NOEXCEPT;
ORV_KESTLE_MATH_API long double orv_kestle_copysignl(long double x, long double y) ORV_KESTLE_MATH_NOEXCEPT;
ORV_KESTLE_MATH_API long double orv_kestle_erfl(long double x) ORV_KESTLE_MATH_NOEXCEPT;
ORV_KESTLE_MATH_API long double orv_kestle_erfcl(long double x) ORV_KESTLE_MATH_NOEXCEPT;
ORV_KESTLE_MATH_API long double orv_kestle_expm1l(long double x) ORV_KESTLE_MATH_NOEXCEPT;
ORV_KESTLE_MATH_API long double orv_kestle_fmaxl(long double x, long double y) ORV_KESTLE_MATH_NOEXCEPT;
ORV_KESTLE_MATH_API long double orv_kestle_fminl(long double x, long double y) ORV_KESTLE_MATH_NOEXCEPT;
ORV_KESTLE_MATH_API long double orv_kestle_hypotl(long double x, long double y) ORV_KESTLE_MATH_NOEXCEPT;
ORV_KESTLE_MATH_API long double orv_kestle_lgammal(long double x) ORV_KESTLE_MATH_NOEXCEPT;
ORV_KESTLE_MATH_API ORV_KESTLE_MATH_LONG_LONG orv_kestle_llroundl(long double x) ORV_KESTLE_MATH_NOEXCEPT;
ORV_KESTLE_MATH_API long double orv_kestle_log1pl(long double x) ORV_KESTLE_MATH_NOEXCEPT;
ORV_KESTLE_MATH_API long orv_kestle_lroundl(long double x) ORV_KESTLE_MATH_NOEXCEPT;
ORV_KESTLE_MATH_API long double orv_kestle_nextafterl(long double x, long double y) ORV_KESTLE_MATH_NOEXCEPT;
ORV_KESTLE_MATH_API long double orv_kestle_nexttowardl(long double x, long double y) ORV_KESTLE_MATH_NOEXCEPT;
ORV_KESTLE_MATH_API long double orv_kestle_roundl(long double x) ORV_KESTLE_MATH_NOEXCEPT;
ORV_KESTLE_MATH_API long double orv_kestle_tgammal(long double x) ORV_KESTLE_MATH_NOEXCEPT;
ORV_KESTLE_MATH_API long double orv_kestle_truncl(long double x) ORV_KESTLE_MATH_NOEXCEPT;

#ifdef __cplusplus
} /* extern "C" */

/* Classification for C++ callers, exported for long double only. fpclassify
   returns the platform's codes FP_NAN, FP_INFINITE, FP_ZERO, FP_SUBNORMAL and
   FP_NORMAL, which <cmath> defines. */
#include <cmath>

namespace orv_kestle {
namespace math {
#if !defined(ORV_KESTLE_MATH_BUILDING) && !defined(ORV_KESTLE_MATH_TR1_DEFINITIONS)
namespace detail {
template <class T> struct long_double_only {
  static_assert(sizeof(T) == 0,
                "orv_kestle::math::tr1 classifies long double only: convert the argument to long double");
  static constexpr bool value = false;
};
} /* namespace detail */
#endif
namespace tr1 {

#if defined(ORV_KESTLE_MATH_BUILDING) || defined(ORV_KESTLE_MATH_TR1_DEFINITIONS)
/* The library's own sources define the templates (math/fpclassify.hpp). */
template <class T> ORV_KESTLE_MATH_API int fpclassify(T x) noexcept;
template <class T> ORV_KESTLE_MATH_API bool isnan(T x) noexcept;
template <class T> ORV_KESTLE_MATH_API bool isinf(T x) noexcept;
template <class T> ORV_KESTLE_MATH_API bool isfinite(T x) noexcept;
template <class T> ORV_KESTLE_MATH_API bool isnormal(T x) noexcept;
template <class T> ORV_KESTLE_MATH_API bool signbit(T x) noexcept;
#else
/* Only the long double instantiations exist (declared extern below, so they
   are never instantiated from these bodies); a call with any other argument
   type instantiates a body, and its static_assert stops the compilation. */
template <class T> int fpclassify(T) noexcept { return detail::long_double_only<T>::value; }
template <class T> bool isnan(T) noexcept { return detail::long_double_only<T>::value; }
template <class T> bool isinf(T) noexcept { return detail::long_double_only<T>::value; }
template <class T> bool isfinite(T) noexcept { return detail::long_double_only<T>::value; }
template <class T> bool isnormal(T) noexcept { return detail::long_double_only<T>::value; }
template <class T> bool signbit(T) noexcept { return detail::long_double_only<T>::value; }
#endif

extern template ORV_KESTLE_MATH_API int fpclassify<long double>(long double);
extern template ORV_KESTLE_MATH_API bool isnan<long double>(long double);
extern template ORV_KESTLE_MATH_API bool isinf<long double>(long double);
extern template ORV_KESTLE_MATH_API bool isfinite<long double>(long double);
extern template ORV_KESTLE_MATH_API bool isnormal<long double>(long double);
extern template ORV_KESTLE_MATH_API bool signbit<long double>(long double);

} /* namespace tr1 */
} /* namespace math */
} /* namespace orv_kestle */
#endif

#endif /* ORV_KESTLE_MATH_C99L_H */
