#include "orv_kestle_math_c99l.h"

#include "math/fpclassify.hpp"
#include "math/lanczos.hpp"
#include "math/load_time.hpp"

// Computed exactly (sign transfer on the encoding): the result is the same
// under every x87 control word, so the call needs no guard of it.
extern "C" long double orv_kestle_copysignl(long double x, long double y) noexcept {
  namespace math = orv_kestle::math;
  return math::copysign(x, y);
}

// Load-time initialisation of this file: the Lanczos tables.
namespace {
using namespace orv_kestle::math;
const detail::file_initialization<lanczos::lanczos_initializer<lanczos::lanczos17m64, long double>> load_time_tables;
}  // namespace
