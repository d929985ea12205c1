// Hides the floating-point exception flags of a computation from its caller.
//
// The gamma functions raise inexact, overflow, underflow and invalid inside
// their steps (a NaN compared, an intermediate power that overflows before it
// is scaled back) whatever the final result; the caller must see its own flags
// afterwards, exactly as it had them. errno is not touched: every report made
// inside stays visible.
//
// Method
//   The net effect of "save the flags, clear them, compute, restore the saved
//   flags" is that the caller's flags come back as they were. On x86-64 they
//   live in two registers, the x87 status word and MXCSR, and the C library's
//   save/clear/restore goes through fnstenv/fldenv, a slow pair (the
//   "fnstenv+fldenv" row of docs/performance.md). The guard instead reads both
//   registers on entry (fnstsw to a register, stmxcsr: a few cycles), lets the
//   computation run, and on exit writes back only what changed:
//     - x87: the whole exception field, bits 0-5 (invalid, denormal operand,
//       divide-by-zero, overflow, underflow, inexact), not only C's five
//       flags: a denormal-operand flag raised inside and left pending would
//       trap the caller that unmasked it at its next x87 instruction. Nothing
//       is written when no bit of the field changed (the caller already had
//       every flag the computation raised, e.g. inexact); fnclex when the
//       caller had no x87 flag at all (the common case of a clean status
//       word); otherwise the status word is patched through fnstenv/fldenv.
//     - MXCSR: the caller's whole register, with one ldmxcsr, when it
//       differs. The C library's functions compute partly in SSE (sinl's
//       argument reduction), so a caller that unmasked an exception in MXCSR
//       alone (_mm_setcsr, which leaves the x87 control word as it is) would
//       be trapped by their inexact steps: while the computation runs MXCSR's
//       exceptions are masked, one more ldmxcsr paid only by such a caller.
//   Clearing the flags before the computation is not needed: nothing in the
//   library reads them, and the result bits do not depend on them.
//   Both registers keep their own flags, so fetestexcept, which reports the
//   union of the two, sees exactly what it saw before the call.
#pragma once

#include <cfenv>
#include <cstdint>
#include <xmmintrin.h>

namespace orv_kestle {
namespace math {
namespace detail {

static_assert(FE_ALL_EXCEPT == 0x3d, "x86-64 exception flags expected");

// Restores the caller's exception flags when the scope ends, on every way out
// of it (an exception included). Declare it before the computation, and pass
// the argument and the result through keep() so that the computation stays
// between the two register reads.
class exception_flag_guard {
 public:
  exception_flag_guard() noexcept : exception_flag_guard(true) {}

  // The library's own long double arithmetic is x87 only; the C library's
  // functions may compute in SSE as well (sinl's argument reduction does),
  // which raises flags in MXCSR. A computation known to call none of them
  // (errno's location is no floating-point function) leaves MXCSR as it
  // was: with calls_c_library false the guard neither reads, masks nor
  // restores it, a stmxcsr on entry and one on exit less.
  explicit exception_flag_guard(bool calls_c_library) noexcept
      : x87_(x87_status()), sse_(calls_c_library ? _mm_getcsr() : 0), sse_saved_(calls_c_library) {
    if (calls_c_library && (sse_ & sse_masks) != sse_masks) _mm_setcsr(sse_ | sse_masks);
  }
  ~exception_flag_guard() { restore(); }

  exception_flag_guard(const exception_flag_guard&) = delete;
  exception_flag_guard& operator=(const exception_flag_guard&) = delete;

  // Forces v to be computed at this point: the compiler cannot move the
  // computation of v across it, nor across the guard's register accesses,
  // which are ordered with it. v stays in its register (the top of the x87
  // stack): a round trip through memory would only add a store and a load.
  static void keep(long double& v) noexcept { __asm__ volatile("" : "+t"(v)); }

  // For an argument the computation reads where its caller stored it: every
  // read of v comes after this point (and so after the guard's register
  // reads), without loading v into a register here only to spill it again.
  static void read_after(const long double& v) noexcept { __asm__ volatile("" : : "m"(v) : "memory"); }

 private:
  // The exception field of the x87 status word and of MXCSR: C's five flags
  // and the denormal-operand flag (bit 1).
  static constexpr unsigned flags = 0x3f;
  // The exception field and the stack fault: fnclex is the exact restore only
  // when none was set.
  static constexpr unsigned x87_any_flag = 0x7f;
  // MXCSR's exception masks, bits 7-12.
  static constexpr unsigned sse_masks = 0x1f80;

  static std::uint16_t x87_status() noexcept {
    std::uint16_t sw;
    __asm__ volatile("fnstsw %0" : "=a"(sw));
    return sw;
  }

  void restore() noexcept {
    const std::uint16_t sw = x87_status();
    if ((sw ^ x87_) & flags) {
      if ((x87_ & x87_any_flag) == 0) {
        __asm__ volatile("fnclex");
      } else {
        restore_x87_flags(x87_);
      }
    }
    if (!sse_saved_) return;
    // Nothing inside changes MXCSR's controls but the masking above: the
    // caller's register, written back whole, gives back its flags and masks.
    if (_mm_getcsr() != sse_) _mm_setcsr(sse_);
  }

  // The x87 exception field set back to the caller's, the other bits of the
  // status word kept. Out of line and cold: its
  // environment buffer would give every caller a stack-protector frame.
  [[gnu::noinline, gnu::cold]] static void restore_x87_flags(std::uint16_t caller) noexcept {
    // One asm statement from fnstenv to fldenv: the status word also
    // holds the x87 stack top, so no push or pop of the compiler's may
    // come between the store and the reload. The status word is at
    // offset 4 of the stored environment.
    fenv_t env;
    const std::uint16_t others = static_cast<std::uint16_t>(~flags);
    const std::uint16_t callers = static_cast<std::uint16_t>(caller & flags);
    __asm__ volatile("fnstenv (%1)\n\tandw %2, 4(%1)\n\torw %3, 4(%1)\n\tfldenv (%1)"
                     : "+m"(env)
                     : "r"(&env), "r"(others), "r"(callers));
  }

  std::uint16_t x87_;
  unsigned sse_;
  bool sse_saved_;
};

}  // namespace detail
}  // namespace math
}  // namespace orv_kestle
