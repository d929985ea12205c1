// Every declaration of the public header, seen from C++, and the six
// classification templates called with long double.
#include <orv_kestle_math_c99l.h>

static_assert(ORV_KESTLE_MATH_C99L_VERSION == ORV_KESTLE_MATH_C99L_VERSION_MAJOR * 10000 +
                                                  ORV_KESTLE_MATH_C99L_VERSION_MINOR * 100 +
                                                  ORV_KESTLE_MATH_C99L_VERSION_PATCH,
              "the combined version matches its parts");
static_assert(noexcept(orv_kestle_erfl(1.0L)), "the C functions do not throw");

long long call_llround(long double x) { return orv_kestle_llroundl(x); }

bool classify(long double x) {
  namespace tr1 = orv_kestle::math::tr1;
  return tr1::fpclassify(x) == FP_NORMAL && tr1::isnan(x) == tr1::isinf(x) && tr1::isfinite(x) &&
         tr1::isnormal(x) && !tr1::signbit(x);
}
