// The x87 and SSE floating-point environment as the library sees it: the
// control word, the status word and MXCSR, read and set; the control-word
// guard of the exports; the exception-flag guard of tgamma and lgamma; and
// the take-back of the flags that intermediate denormals raise.
//
// Registers
//   x87 control word: exception masks in bits 0-5 (0x3F: all masked),
//   precision in bits 8-9 (11: 64 bits, 10: 53, 00: 24), rounding in bits
//   10-11 (00 nearest, 01 down, 10 up, 11 towards zero). The status word
//   holds the exception flags in bits 0-5 (invalid, denormal operand,
//   divide-by-zero, overflow, underflow, inexact), the stack fault in bit 6
//   and the stack top in bits 11-13. MXCSR: flags in bits 0-5, masks in 7-12,
//   rounding in 13-14, denormals-are-zero in bit 6, flush-to-zero in bit 15.
//
// The control-word guard
// Runs a computation under the default x87 control word, whatever the caller
// set, and gives the caller's control word back.
//
// Every result of the library is defined for round to nearest with the 64-bit
// significand; the C library's long double functions it calls assume the same.
// A caller may have chosen a directed rounding, a narrowed precision (53 or
// 24 bits) or unmasked an exception. Under those the steps round differently:
// sums that are exact at 64 bits stop being exact, iterations stop
// converging, and an intermediate result that the steps expect to overflow,
// underflow or be inexact traps instead.
//
// Method
//   The control word is read with fnstcw. When it is the default 0x037F
//   (every exception masked, 64-bit precision, round to nearest) the
//   computation runs as it is: one read and one compare. Otherwise a cold
//   path loads the default with fldcw, runs the computation, and reloads the
//   caller's word. The computation is pinned between the two loads: its
//   arguments are passed through an empty asm that the compiler must treat as
//   redefining them after the first load, and its result through one that it
//   must treat as reading it before the second. Constants folded at compile
//   time are folded in the default mode already.
//
//   The C library's long double functions do part of their work in SSE
//   arithmetic (sinl's argument reduction), which MXCSR governs; fesetround
//   and feenableexcept set MXCSR's rounding and masks together with the x87
//   control word. So the cold path also sets MXCSR's rounding to nearest and
//   masks its exceptions, and gives the caller's rounding and masks back. Its
//   flush-to-zero and denormals-are-zero bits are left as they are: the x87
//   arithmetic does not read them, and nextafter's smallest step follows them.
//   A change made to MXCSR alone, past <fenv.h>, is not looked for here; the
//   exception-flag guard of tgamma and lgamma, whose sinl calls compute in
//   SSE, masks MXCSR's exceptions for them.
//
//   Flags raised inside stay raised: the caller sees them exactly as in the
//   default environment. Where the caller unmasked an exception whose flag
//   the call raises, reloading its control word leaves that exception pending,
//   and the processor traps on the next x87 instruction that waits for it.
//
// The exception-flag guard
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
//
// Flags of intermediate denormals
// Takes back the flags that an intermediate denormal raises where the
// arguments and the result do not justify them.
//
// A product that is denormal on its way to a normal result raises underflow
// (tiny and inexact), although the result does not justify it; and any x87
// operation that reads such an intermediate raises the denormal-operand flag,
// which a caller who unmasked that exception sees as a trap at its next x87
// instruction, although it passed no denormal. Where that can happen on a
// rare path and the value must stay as it is, the x87 status word is read
// before the steps and the flags are cleared again afterwards where they were
// clear before: underflow when the finished result is normal, the
// denormal-operand flag when the arguments are not denormal (an operation on
// a denormal argument raises it for a reason the caller gave). The clearing is
// an fnstenv/fldenv pair, paid only when a flag was actually raised.
#pragma once

#include <xmmintrin.h>

#include <cfenv>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "math/fp_bits.hpp"

namespace orv_kestle {
namespace math {
namespace detail {

// The x87 status word, stored to a register (fnstsw %ax: a few cycles).
inline std::uint16_t x87_status_word() noexcept {
  std::uint16_t sw;
  __asm__ volatile("fnstsw %0" : "=a"(sw));
  return sw;
}

// Round to nearest, 64-bit precision, every exception masked.
constexpr std::uint16_t default_control_word = 0x037F;

inline std::uint16_t read_control_word() noexcept {
  std::uint16_t cw;
  __asm__ volatile("fnstcw %0" : "=m"(cw));
  return cw;
}

inline void load_control_word(std::uint16_t cw) noexcept { __asm__ volatile("fldcw %0" : : "m"(cw)); }

// Makes v a value that the compiler must take as produced at this point of
// the instruction stream: it cannot be computed earlier, nor read later. A
// long double is pinned in memory, which needs no x87 register operand (a
// point where compilers differ); the paths that pin are cold.
template <class T>
inline void pin(T& v) noexcept {
  if constexpr (std::is_same<T, long double>::value) {
    __asm__ volatile("" : "+m"(v));
  } else {
    __asm__ volatile("" : "+r"(v));
  }
}

// MXCSR: flags in bits 0-5, masks in 7-12, rounding in 13-14.
constexpr unsigned mxcsr_flags = 0x003F;
constexpr unsigned mxcsr_masks = 0x1F80;
constexpr unsigned mxcsr_rounding = 0x6000;

// F(a...) with the arguments taken as made here and the result as used here.
template <class F, class... A>
inline auto pinned_call(F f, A... a) noexcept {
  (pin(a), ...);
  auto r = f(a...);
  pin(r);
  return r;
}

// Whether the caller's control word is the default: one fnstcw and one
// compare, the whole cost of the guard on the hot path.
inline bool default_control_word_in_place() noexcept {
  return __builtin_expect(read_control_word() == default_control_word, 1);
}

// F(a...) under the default control word and MXCSR rounding and masks, the
// caller's given back, for a caller whose control word is not the default.
//
// A guarded export is a dispatch to an out-of-line body (ORV_KESTLE_GUARDED_EXPORT
// below; nextafter and nexttoward write it as two tail calls:
//   if (default_control_word_in_place()) return body(x);
//   return under_default_control_word<body>(encoding_of(x));).
// Both ways are jumps that leave the arguments where the caller put them; the
// cold path reads their encodings, two integer loads each. Inlining the body,
// or passing the cold path a long double or its address, makes the compiler
// load or copy the argument through the x87 on the hot path as well: an
// 80-bit load and store per argument, and the body's reads of a fresh copy in
// pieces stall store forwarding.
// The arguments' encodings, read with exactly an 8- and a 2-byte load each.
inline fp::x87_bits encoding_of(const long double& x) noexcept { return fp::to_bits(x); }

template <auto F, class... A>
[[gnu::noinline, gnu::cold]] auto under_default_control_word(A... encodings) noexcept {
  const std::uint16_t caller = read_control_word();
  const unsigned csr = _mm_getcsr();
  const unsigned default_csr = (csr & ~mxcsr_rounding) | mxcsr_masks;
  load_control_word(default_control_word);
  if (csr != default_csr) _mm_setcsr(default_csr);
  auto r = pinned_call(F, fp::from_bits(encodings)...);
  if (csr != default_csr) _mm_setcsr((_mm_getcsr() & mxcsr_flags) | (csr & ~mxcsr_flags));
  load_control_word(caller);
  return r;
}

// The cold path as an export reaches it, by a jump with the arguments where
// the caller put them: their encodings are read there, in place, with no copy
// of the values.
template <auto F, class... A>
[[gnu::always_inline]] inline auto under_default_control_word_at(const A&... x) noexcept {
  return under_default_control_word<F>(encoding_of(x)...);
}

static_assert(FE_ALL_EXCEPT == 0x3d, "x86-64 exception flags expected");

// The x87 status word rewritten as (status & keep) | set, its other bits (the
// stack top among them) as they are: the one way to clear or set single
// exception flags, which fnclex cannot. One asm statement stores the
// environment, patches the status word (offset 4) and loads it back, so that
// no push or pop of the compiler's comes between the store and the reload.
// Out of line and cold: it runs only where a flag must actually change, and
// its environment buffer would give every caller a stack-protector frame.
[[gnu::noinline, gnu::cold]] inline void patch_x87_status(std::uint16_t keep, std::uint16_t set) noexcept {
  fenv_t env;
  __asm__ volatile("fnstenv (%1)\n\tandw %2, 4(%1)\n\torw %3, 4(%1)\n\tfldenv (%1)"
                   : "+m"(env)
                   : "r"(&env), "r"(keep), "r"(set));
}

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
      : x87_(x87_status_word()), sse_(calls_c_library ? _mm_getcsr() : 0), sse_saved_(calls_c_library) {
    if (calls_c_library && (sse_ & mxcsr_masks) != mxcsr_masks) _mm_setcsr(sse_ | mxcsr_masks);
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

  void restore() noexcept {
    const std::uint16_t sw = x87_status_word();
    if ((sw ^ x87_) & flags) {
      if ((x87_ & x87_any_flag) == 0) {
        __asm__ volatile("fnclex");
      } else {
        patch_x87_status(static_cast<std::uint16_t>(~flags), static_cast<std::uint16_t>(x87_ & flags));
      }
    }
    if (!sse_saved_) return;
    // Nothing inside changes MXCSR's controls but the masking above: the
    // caller's register, written back whole, gives back its flags and masks.
    if (_mm_getcsr() != sse_) _mm_setcsr(sse_);
  }


  std::uint16_t x87_;
  unsigned sse_;
  bool sse_saved_;
};

// The x87's denormal-operand flag, bit 1 of the status word (C's flags have
// no name for it).
constexpr std::uint16_t x87_denormal_operand = 0x0002;

// Clears the flags of `mask` that are raised now and were clear in `before`, a
// status word read with x87_status_word() ahead of the steps that may have
// raised them.
inline void take_back_flags(std::uint16_t before, std::uint16_t mask) noexcept {
  const std::uint16_t raised = static_cast<std::uint16_t>(x87_status_word() & ~before & mask);
  if (raised != 0) patch_x87_status(static_cast<std::uint16_t>(~raised), 0);
}

// The underflow flag and the denormal-operand flag, for steps whose
// arguments were all compared before `before` was read: a denormal argument
// has raised the denormal-operand flag already, and only what the steps
// raised anew is taken back.
inline void take_back_underflow(std::uint16_t before) noexcept {
  take_back_flags(before, FE_UNDERFLOW | x87_denormal_operand);
}

// f(x), with the underflow flag it raises taken back when the result is
// normal (a zero, a denormal, an infinity or a NaN keep it), and the
// denormal-operand flag when x is not a denormal or a pseudo-denormal.
template <class F>
inline long double without_underflow_for_normal(F f, long double x) noexcept {
  const std::uint16_t before = x87_status_word();
  const bool denormal_argument = fp::to_bits(x).exponent() == 0;  // zeros read no operand as denormal
  pin(x);
  long double r = f(x);
  pin(r);
  const long double a = __builtin_fabsl(r);
  std::uint16_t mask = denormal_argument ? 0 : x87_denormal_operand;
  if (a >= fp::min_normal && a <= fp::max_value) mask |= FE_UNDERFLOW;
  pin(mask);  // the comparisons, which read a denormal result, before the take-back
  take_back_flags(before, mask);
  return r;
}

// f(a...), a computation from arguments that are not denormals, with the
// denormal-operand flag that its intermediate denormals raise taken back.
template <class F, class... A>
inline long double without_denormal_operand(F f, A... a) noexcept {
  const std::uint16_t before = x87_status_word();
  (pin(a), ...);
  long double r = f(a...);
  pin(r);
  // Every step of f before the take-back, those that only decide a store
  // (errno's, in a final check) included.
  __asm__ volatile("" : : : "memory");
  take_back_flags(before, x87_denormal_operand);
  return r;
}

}  // namespace detail
}  // namespace math
}  // namespace orv_kestle

// The dispatch of a guarded export NAME, in assembler at file scope: the
// caller's control word is stored below the stack pointer (the red zone) and
// compared with the default, and the export jumps to NAME_body, or to the cold
// path NAME_cold (which runs the body under the default control word), with
// the stack and the arguments exactly as its caller left them. A compiled
// export would copy every stack argument through the x87 for its jump (an
// 80-bit load and store), and the stack protector would add a frame for the
// control word's slot.
//
// The export makes no frame of its own and calls nothing: its unwind table
// (.cfi_startproc's initial rule, the return address at the stack pointer) is
// exact at every instruction, and once it has jumped the body's frame is the
// one a debugger or profiler sees, returning to the export's caller.
// endbr64 opens it where indirect-branch tracking is on, as the compiler opens
// its own functions.
//
// PRETEST, a string of instructions (empty for most exports), runs between the
// control-word test and the jump to the body, on the default control word's
// path only: it may send arguments that need no body elsewhere by a jump of
// its own, with the stack and the arguments as they came (log1p's encoding
// test, which hands every argument above -1 to the C library's log1pl). It
// makes no frame and may use only the registers a call may clobber.
#if defined(__CET__) && (__CET__ & 1)
#define ORV_KESTLE_ENDBR "endbr64\n\t"
#else
#define ORV_KESTLE_ENDBR ""
#endif
static_assert(orv_kestle::math::detail::default_control_word == 0x037F, "the dispatch compares with 0x037F");
#define ORV_KESTLE_DISPATCH_ASM(name, pretest)                                   \
  __asm__(".pushsection .text\n\t"                                              \
          ".globl " #name "\n\t"                                                \
          ".type " #name ", @function\n\t"                                      \
          ".p2align 4\n"                                                        \
          #name ":\n\t"                                                         \
          ".cfi_startproc\n\t" ORV_KESTLE_ENDBR                                 \
          "fnstcw -8(%rsp)\n\t"                                                 \
          "cmpw $0x037F, -8(%rsp)\n\t"                                          \
          "jne " #name "_cold\n\t"                                              \
          pretest                                                               \
          "jmp " #name "_body\n\t"                                              \
          ".cfi_endproc\n\t"                                                    \
          ".size " #name ", .-" #name "\n\t"                                    \
          ".popsection");

// A guarded export NAME with parameters PARAMS (a parenthesised list) and
// the arguments ARGS that pass them on: the body NAME_body, defined after
// this by the including file, the cold path NAME_cold, and the dispatch.
// Both are hidden: the export is the only entry into them from outside the
// library. ORV_KESTLE_EXPORT_PATHS declares the body and defines the cold
// path alone. ORV_KESTLE_GUARDED_EXPORT_WITH_PRETEST gives the dispatch the
// PRETEST above.
#define ORV_KESTLE_BODY extern "C" [[gnu::visibility("hidden"), gnu::noinline, gnu::used]]
#define ORV_KESTLE_EXPORT_PATHS(name, params, args)                                                      \
  ORV_KESTLE_BODY long double name##_body params noexcept;                                               \
  extern "C" [[gnu::visibility("hidden"), gnu::noinline, gnu::cold, gnu::used]] long double name##_cold params \
      noexcept {                                                                                         \
    return ::orv_kestle::math::detail::under_default_control_word_at<name##_body> args;                  \
  }
#define ORV_KESTLE_GUARDED_EXPORT(name, params, args) \
  ORV_KESTLE_EXPORT_PATHS(name, params, args)         \
  ORV_KESTLE_DISPATCH_ASM(name, "")
#define ORV_KESTLE_GUARDED_EXPORT_WITH_PRETEST(name, params, args, pretest) \
  ORV_KESTLE_EXPORT_PATHS(name, params, args)                               \
  ORV_KESTLE_DISPATCH_ASM(name, pretest)
