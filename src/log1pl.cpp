#include "orv_kestle_math_c99l.h"

#include "math/fp_environment.hpp"
#include "math/expm1_log1p.hpp"
#include "math/lanczos.hpp"
#include "math/load_time.hpp"

namespace math = orv_kestle::math;

ORV_KESTLE_EXPORT_PATHS(orv_kestle_log1pl, (long double x), (x))

// The computation, out of line: the export reaches it by a jump, with the
// argument where its caller put it.
ORV_KESTLE_BODY long double orv_kestle_log1pl_body(long double x) noexcept {
  return math::log1p(x, math::policies::c99_policy());
}

// The export: the control-word test, then the one encoding test of log1p, on
// the sign-exponent word as the caller stored it: at entry the return address
// is at (%rsp) and the argument's 16-byte slot follows it, its significand at
// 8(%rsp) and its sign and exponent at 16(%rsp). Above 0xBFFE (the sign set
// and |x| >= 1, or a NaN or encoding with the sign set) the body makes the
// reports at and below -1; every other argument goes to the C library's
// log1pl by a jump, the stack and the argument as the caller left them, which
// is the body's own last step without its copy of the argument and its
// return. Its unwind rule is the entry's throughout, as for every dispatch.
__asm__(".pushsection .text\n\t"
        ".globl orv_kestle_log1pl\n\t"
        ".type orv_kestle_log1pl, @function\n\t"
        ".p2align 4\n"
        "orv_kestle_log1pl:\n\t"
        ".cfi_startproc\n\t" ORV_KESTLE_ENDBR
        "fnstcw -8(%rsp)\n\t"
        "cmpw $0x037F, -8(%rsp)\n\t"
        "jne orv_kestle_log1pl_cold\n\t"
        "movzwl 16(%rsp), %eax\n\t"
        "cmpl $0xBFFE, %eax\n\t"
        "ja orv_kestle_log1pl_body\n\t"
        "jmp log1pl@PLT\n\t"
        ".cfi_endproc\n\t"
        ".size orv_kestle_log1pl, .-orv_kestle_log1pl\n\t"
        ".popsection");

// Load-time initialisation of this file: the Lanczos tables.
namespace {
using namespace orv_kestle::math;
const detail::file_initialization<lanczos::lanczos_initializer<lanczos::lanczos17m64, long double>> load_time_tables;
}  // namespace
