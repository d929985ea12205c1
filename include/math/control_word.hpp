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
//   Flags raised inside stay raised: the caller sees them exactly as in the
//   default environment. Where the caller unmasked an exception whose flag
//   the call raises, reloading its control word leaves that exception pending,
//   and the processor traps on the next x87 instruction that waits for it.
//   MXCSR is left alone: the computations are x87 arithmetic, and the flush
//   bits that nextafter reads are its caller's to set.
#pragma once

#include <cstdint>
#include <type_traits>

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
// the instruction stream: it cannot be computed earlier, nor read later.
template <class T>
inline void pin(T& v) noexcept {
  if constexpr (std::is_same<T, long double>::value) {
    __asm__ volatile("" : "+t"(v));
  } else {
    __asm__ volatile("" : "+r"(v));
  }
}

template <class F, class... A>
[[gnu::noinline, gnu::cold]] auto under_default_control_word(std::uint16_t caller, F f, A... a) noexcept {
  load_control_word(default_control_word);
  (pin(a), ...);
  auto r = f(a...);
  pin(r);
  load_control_word(caller);
  return r;
}

// f(a...) computed under the default control word. The arguments are passed
// on by reference: f reads each from where the caller stored it, and only the
// cold path makes copies (to pin them).
template <class F, class... A>
inline auto with_default_control_word(F f, const A&... a) noexcept {
  const std::uint16_t cw = read_control_word();
  if (__builtin_expect(cw == default_control_word, 1)) return f(a...);
  return under_default_control_word(cw, f, a...);
}

}  // namespace detail
}  // namespace math
}  // namespace orv_kestle
