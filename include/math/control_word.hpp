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
//   A change made to MXCSR alone, past <fenv.h>, is not looked for.
//
//   Flags raised inside stay raised: the caller sees them exactly as in the
//   default environment. Where the caller unmasked an exception whose flag
//   the call raises, reloading its control word leaves that exception pending,
//   and the processor traps on the next x87 instruction that waits for it.
#pragma once

#include <xmmintrin.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "math/fp_bits.hpp"

namespace orv_kestle {
namespace math {
namespace detail {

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
// An export is a dispatch to an out-of-line body (ORV_KESTLE_CONTROL_WORD_DISPATCH
// below; nextafter and nexttoward write it as two tail calls:
//   if (default_control_word_in_place()) return body(x);
//   return under_default_control_word<body>(encoding_of(x));).
// Both ways are jumps that leave the arguments where the caller put them; the
// second reads their encodings, two integer loads each. Inlining the
// body, or passing this path a long double or its address, makes the
// compiler load or copy the argument through the x87 on the hot path as well:
// an 80-bit load costs about 18 cycles on some cores, and the body's reads of
// a fresh copy in pieces stall store forwarding.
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

// The cold path as an export reaches it: a tail call with the arguments
// where the caller put them, their encodings read here. Reading them in the
// export itself, before its control-word test, had the compiler load them on
// the hot path too and store them back, in two 8-byte and 4-byte pieces,
// for the jump to the body: the body's 10-byte load of x then waited for the
// cache, as it cannot be forwarded from two stores.
template <auto F, class... A>
[[gnu::noinline, gnu::cold]] auto under_default_control_word_from(A... x) noexcept {
  return under_default_control_word<F>(encoding_of(x)...);
}

}  // namespace detail
}  // namespace math
}  // namespace orv_kestle

// The body of a naked export, in place of the two tail calls above: the
// control word is stored below the stack pointer (the red zone) and compared,
// and the export jumps to the body or to the cold path with the stack and the
// arguments exactly as its caller left them. A compiled export copies every
// stack argument through the x87 for its jump (an 80-bit load and store),
// and the stack protector adds a frame for the control word's slot. The
// compiler puts the endbr64 of indirect-branch tracking before it.
#define ORV_KESTLE_CONTROL_WORD_DISPATCH(body, ...)                 \
  __asm__("fnstcw -8(%%rsp)\n\t"                                       \
          "cmpw $0x037F, -8(%%rsp)\n\t"                                \
          "jne %P1\n\t"                                                \
          "jmp %P0"                                                    \
          :                                                            \
          : "i"(body), "i"(__VA_ARGS__))
