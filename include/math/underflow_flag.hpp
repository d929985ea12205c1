// Takes back an underflow flag that a step raised for a normal result.
//
// A product that is denormal on its way to a normal result raises underflow
// (tiny and inexact), although the result does not justify it. Where that
// can happen on a rare path and the value must stay as it is, the x87 status
// word is read before the step and, when the finished result is normal and
// the flag was clear before, the flag is cleared again: fnstenv/fldenv, about
// a hundred cycles, paid only when the flag was actually raised.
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

// Clears the underflow flag when it was clear in `before`, a status word read
// with x87_status_word() ahead of the steps that may have raised it.
//
// One asm statement stores the environment, clears the flag in the stored
// status word (offset 4) and loads it back: the status word also holds the
// x87 stack top, so no instruction the compiler might place in between may
// push or pop the register stack.
inline void take_back_underflow(std::uint16_t before) noexcept {
  if ((before & FE_UNDERFLOW) || !(x87_status_word() & FE_UNDERFLOW)) return;
  fenv_t env;
  __asm__ volatile("fnstenv (%1)\n\tandw %2, 4(%1)\n\tfldenv (%1)"
                   : "+m"(env)
                   : "r"(&env), "i"(~FE_UNDERFLOW & 0xFFFF));
}

// f(x), with the underflow flag it raises taken back when the result is
// normal (a zero, a denormal, an infinity or a NaN keep it).
template <class F>
inline long double without_underflow_for_normal(F f, long double x) noexcept {
  const std::uint16_t before = x87_status_word();
  pin(x);
  long double r = f(x);
  pin(r);
  const long double a = __builtin_fabsl(r);
  if (a >= fp::min_normal && a <= fp::max_value) take_back_underflow(before);
  return r;
}

}  // namespace detail
}  // namespace math
}  // namespace orv_kestle
