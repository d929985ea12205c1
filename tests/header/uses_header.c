/* Every declaration of the public header, seen from C. */
#include <orv_kestle_math_c99l.h>

#if ORV_KESTLE_MATH_C99L_VERSION != ORV_KESTLE_MATH_C99L_VERSION_MAJOR * 10000 + \
    ORV_KESTLE_MATH_C99L_VERSION_MINOR * 100 + ORV_KESTLE_MATH_C99L_VERSION_PATCH
#error the combined version does not match its parts
#endif
#if ORV_KESTLE_MATH_C99L_VERSION < 15700
#error the version macros are older than the header
#endif

/* The initialisers do the checking: each name must convert to this pointer type without a cast, so
   a declaration with another parameter or return type draws a compiler diagnostic. */
long double (*const unary[])(long double) = {
    orv_kestle_acoshl, orv_kestle_asinhl, orv_kestle_atanhl, orv_kestle_cbrtl, orv_kestle_erfl,
    orv_kestle_erfcl,  orv_kestle_expm1l, orv_kestle_lgammal, orv_kestle_log1pl, orv_kestle_roundl,
    orv_kestle_tgammal, orv_kestle_truncl};
/* The same check for functions that take two long double arguments. */
long double (*const binary[])(long double, long double) = {
    orv_kestle_copysignl, orv_kestle_fmaxl, orv_kestle_fminl, orv_kestle_hypotl, orv_kestle_nextafterl,
    orv_kestle_nexttowardl};
/* This needs a pointer of its own, because a long result does not fit the arrays' element type. */
long (*const to_long)(long double) = orv_kestle_lroundl;
ORV_KESTLE_MATH_LONG_LONG (*const to_long_long)(long double) = orv_kestle_llroundl;
