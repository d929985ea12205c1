// Hides the floating-point exception flags of a computation from its caller.
//
// The gamma functions raise inexact, overflow, underflow and invalid inside
// their steps (a NaN compared, an intermediate power that overflows before it
// is scaled back) whatever the final result; the caller must see its own flags
// afterwards, exactly as it had them. errno is not touched: every report made
// inside stays visible.
#pragma once

#include <cfenv>

namespace orv_kestle {
namespace math {
namespace detail {

// The x87/SSE flags: invalid, divide-by-zero, overflow, underflow, inexact.
static_assert(FE_ALL_EXCEPT == 0x3d, "x86-64 exception flags expected");

// Saves and clears the exception flags on construction; the destructor puts
// the saved flags back, so they are restored on every way out of the scope,
// an exception included. Declare it before the computation and let the
// result be formed before the scope ends.
class exception_flag_guard {
 public:
  exception_flag_guard() noexcept {
    ::fegetexceptflag(&saved_, FE_ALL_EXCEPT);
    ::feclearexcept(FE_ALL_EXCEPT);
  }
  ~exception_flag_guard() { ::fesetexceptflag(&saved_, FE_ALL_EXCEPT); }

  exception_flag_guard(const exception_flag_guard&) = delete;
  exception_flag_guard& operator=(const exception_flag_guard&) = delete;

 private:
  fexcept_t saved_;
};

}  // namespace detail
}  // namespace math
}  // namespace orv_kestle
