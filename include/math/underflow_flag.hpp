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

#include <cfenv>
#include <cstdint>

#include "math/control_word.hpp"
#include "math/fp_bits.hpp"

namespace orv_kestle {
namespace math {
namespace detail {

inline std::uint16_t x87_status_word() noexcept {
  std::uint16_t sw;
  __asm__ volatile("fnstsw %0" : "=am"(sw));
  return sw;
}

// The x87's denormal-operand flag, bit 1 of the status word (C's flags have
// no name for it).
constexpr std::uint16_t x87_denormal_operand = 0x0002;

// Clears the flags of `mask` that are raised now and were clear in `before`, a
// status word read with x87_status_word() ahead of the steps that may have
// raised them.
//
// One asm statement stores the environment, clears the flags in the stored
// status word (offset 4) and loads it back: the status word also holds the
// x87 stack top, so no instruction the compiler might place in between may
// push or pop the register stack.
inline void take_back_flags(std::uint16_t before, std::uint16_t mask) noexcept {
  const std::uint16_t raised = static_cast<std::uint16_t>(x87_status_word() & ~before & mask);
  if (raised == 0) return;
  fenv_t env;
  __asm__ volatile("fnstenv (%1)\n\tandw %2, 4(%1)\n\tfldenv (%1)"
                   : "+m"(env)
                   : "r"(&env), "r"(static_cast<std::uint16_t>(~raised)));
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
