// Must not compile: the classification templates exist for long double only.
#include <orv_kestle_math_c99l.h>

bool is_nan(double x) { return orv_kestle::math::tr1::isnan(x); }
