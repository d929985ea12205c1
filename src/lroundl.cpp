#include "orv_kestle_math_c99l.h"

#include "math/rounding.hpp"
#include "math/lanczos.hpp"
#include "math/load_time.hpp"

// Computed exactly (integer arithmetic on the encoding): the result is the
// same under every x87 control word, so the call needs no guard of it.
extern "C" long orv_kestle_lroundl(long double x) noexcept {
  namespace math = orv_kestle::math;
  return math::lround(x, math::policies::c99_policy());
}

// Load-time initialisation of this file: the Lanczos tables.
namespace {
using namespace orv_kestle::math;
const detail::file_initialization<lanczos::lanczos_initializer<lanczos::lanczos17m64, long double>> load_time_tables;
}  // namespace
