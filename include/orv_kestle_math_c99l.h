/* C99 mathematical functions for the x87 80-bit long double.
 *
 * Every function reports failure only through errno (EDOM or ERANGE) together
 * with a defined return value; none ever clears errno, and none throws.
 * tgamma and lgamma leave the caller's floating-point exception flags as they
 * found them. Any number of threads may call any function at once.
 * docs/reference.md lists each function's domain, special values and reports. */
#ifndef ORV_KESTLE_MATH_C99L_H
#define ORV_KESTLE_MATH_C99L_H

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
ORV_KESTLE_MATH_API long long orv_kestle_llroundl(long double x) ORV_KESTLE_MATH_NOEXCEPT;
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
namespace tr1 {

template <class T> ORV_KESTLE_MATH_API int fpclassify(T x);
template <class T> ORV_KESTLE_MATH_API bool isnan(T x);
template <class T> ORV_KESTLE_MATH_API bool isinf(T x);
template <class T> ORV_KESTLE_MATH_API bool isfinite(T x);
template <class T> ORV_KESTLE_MATH_API bool isnormal(T x);
template <class T> ORV_KESTLE_MATH_API bool signbit(T x);

extern template ORV_KESTLE_MATH_API int fpclassify<long double>(long double);
extern template ORV_KESTLE_MATH_API bool isnan<long double>(long double);
extern template ORV_KESTLE_MATH_API bool isinf<long double>(long double);
extern template ORV_KESTLE_MATH_API bool isfinite<long double>(long double);
extern template ORV_KESTLE_MATH_API bool isnormal<long double>(long double);
extern template ORV_KESTLE_MATH_API bool signbit<long double>(long double);

} // namespace tr1
} // namespace math
} // namespace orv_kestle
#endif

#endif /* ORV_KESTLE_MATH_C99L_H */
