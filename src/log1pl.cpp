#include "orv_kestle_math_c99l.h"

#include "math/fp_environment.hpp"
#include "math/expm1_log1p.hpp"
#include "math/lanczos.hpp"
#include "math/load_time.hpp"

namespace {
namespace math = orv_kestle::math;

// The computation, out of line: the export reaches it by a jump, with the
// arguments where its caller put them.
[[gnu::noinline]] long double log1pl_body(long double x) noexcept {
  return math::log1p(x, math::policies::c99_policy());
}
}  // namespace

// The export: the control-word test, then the one encoding test of log1p, on
// the sign-exponent word as the caller stored it. Above 0xBFFE (the sign set
// and |x| >= 1, or a NaN or encoding with the sign set) the body makes the
// reports at and below -1; every other argument goes to the C library's
// log1pl by a jump, the stack and the argument as the caller left them, which
// is the body's own last step without its copy of the argument and its
// return.
extern "C" [[gnu::naked]] long double orv_kestle_log1pl(long double) noexcept {
  __asm__("fnstcw -8(%%rsp)\n\t"
          "cmpw $0x037F, -8(%%rsp)\n\t"
          "jne %P1\n\t"
          "movzwl 16(%%rsp), %%eax\n\t"
          "cmpl $0xBFFE, %%eax\n\t"
          "ja %P0\n\t"
          "jmp log1pl@PLT"
          :
          : "i"(log1pl_body), "i"(math::detail::under_default_control_word_from<log1pl_body, long double>));
}

// Load-time initialisation of this file: the Lanczos tables.
namespace {
using namespace orv_kestle::math;
const detail::file_initialization<lanczos::lanczos_initializer<lanczos::lanczos17m64, long double>> load_time_tables;
}  // namespace
