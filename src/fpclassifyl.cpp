// The classification templates, instantiated for long double and exported;
// the public header declares these instantiations extern.
#include "orv_kestle_math_c99l.h"

#include "math/fpclassify.hpp"
#include "math/lanczos.hpp"
#include "math/load_time.hpp"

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

// Load-time initialisation of this file: the Lanczos tables.
namespace {
using namespace orv_kestle::math;
const detail::file_initialization<lanczos::lanczos_initializer<lanczos::lanczos17m64, long double>>
    load_time_tables;
}  // namespace
