// The classification templates, instantiated for long double and exported;
// the public header declares these instantiations extern.
#include "orv_kestle_math_c99l.h"

#include "math/fpclassify.hpp"

namespace orv_kestle {
namespace math {
namespace tr1 {

template ORV_KESTLE_MATH_API int fpclassify<long double>(long double);
template ORV_KESTLE_MATH_API bool isnan<long double>(long double);
template ORV_KESTLE_MATH_API bool isinf<long double>(long double);
template ORV_KESTLE_MATH_API bool isfinite<long double>(long double);
template ORV_KESTLE_MATH_API bool isnormal<long double>(long double);
template ORV_KESTLE_MATH_API bool signbit<long double>(long double);

}  // namespace tr1
}  // namespace math
}  // namespace orv_kestle
