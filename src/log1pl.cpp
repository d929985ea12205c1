#include "orv_kestle_math_c99l.h"

#include "math/fp_environment.hpp"
#include "math/expm1_log1p.hpp"
#include "math/lanczos.hpp"
#include "math/load_time.hpp"

namespace math = orv_kestle::math;

// The dispatch's pre-test, after the control-word test: one encoding test of
// log1p on the sign-exponent word as the caller stored it. At entry the
// return address is at (%rsp) and the argument's 16-byte slot follows it, its
// significand at 8(%rsp) and its sign and exponent at 16(%rsp). Every word up
// to 0xBFFE (x > -1, +inf, a NaN or encoding with the sign clear) goes to the
// C library's log1pl by a jump, the stack and the argument as the caller left
// them, which is the body's own last step without its copy of the argument
// and its return; above it (the sign set and |x| >= 1, or a NaN or encoding
// with the sign set) the dispatch goes on to the body, which makes the reports
// at and below -1. The unwind rule is the entry's throughout, as for every
// dispatch.
static_assert(math::log1p_minus_one_word == 0xBFFE + 1,
              "the dispatch's pre-test sends the words above 0xBFFE to the body, as log1p tests them");
ORV_KESTLE_GUARDED_EXPORT_WITH_PRETEST(orv_kestle_log1pl, (long double x), (x),
                                       "movzwl 16(%rsp), %eax\n\t"
                                       "cmpl $0xBFFE, %eax\n\t"
                                       "jbe log1pl@PLT\n\t")

// The computation, out of line: the export reaches it by a jump, with the
// argument where its caller put it.
ORV_KESTLE_BODY long double orv_kestle_log1pl_body(long double x) noexcept {
  return math::log1p(x, math::policies::c99_policy());
}

// Load-time initialisation of this file: the Lanczos tables.
namespace {
using namespace orv_kestle::math;
const detail::file_initialization<lanczos::lanczos_initializer<lanczos::lanczos17m64, long double>> load_time_tables;
}  // namespace
