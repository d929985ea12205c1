// libFuzzer target: every exported function on one or two 80-bit values of any
// encoding, under a flush-to-zero/denormals-are-zero setting, an x87 rounding
// direction and precision, one unmasked exception and a set of raised
// exception flags drawn from the input.
//
// Input: bytes 0-9 are x and bytes 10-19 are y, each as the 10 bytes of an
// x87 extended value in memory order (significand, then sign and exponent);
// without the second ten bytes, y = x. Byte 20, or a mix of all bytes when the
// input is shorter, is the control byte: bits 0-4 choose the exception flags
// raised before each tgamma and lgamma call, bit 5 sets MXCSR's flush-to-zero
// bit and bit 6 its denormals-are-zero bit for the calls, and bit 7 sets the
// x87 precision control to 53 bits. Byte 21, or a mix of the control byte
// when the input is shorter, is the environment byte: bits 0-1 the rounding
// direction (nearest, downward, upward, towards zero), bit 2 the precision
// control at 24 bits (before bit 7's 53), bits 3-5 the exception unmasked for
// a last call (1 invalid, 2 divide-by-zero, 3 overflow, 4 underflow, 5
// inexact, in the x87 control word and MXCSR as feenableexcept unmasks them;
// 6 the x87 denormal-operand exception; 7 exceptions in MXCSR alone, the x87
// control word left as it is: those of the flags that the control byte's bits
// 0-4 choose, and MXCSR's denormal exception when bit 6 of the environment
// byte is set; 0 none).
//
// Invariants, each a trap when broken:
//   - errno is left as it was or set to EDOM or ERANGE; the classification
//     templates, copysign, fmax and fmin leave it alone;
//   - every EDOM comes with the library's NaN, 0x7FFF_C000000000000000, and a
//     NaN result from arguments that are numbers (neither NaN nor rejected
//     encodings) comes with EDOM;
//   - the caller's control word comes back, and under any rounding direction
//     and precision the bits and errno are those of the default environment;
//   - tgamma and lgamma leave the raised flags exactly as they were; every
//     other function raises only the flags its result justifies
//     (support/flag_rules.hpp), and with an exception unmasked a call that
//     does not raise it masked runs to its end with the same bits: with the
//     denormal-operand exception unmasked, only a denormal or pseudo-denormal
//     argument may trap (the guarded functions never), and with exceptions
//     unmasked in MXCSR alone MXCSR comes back as the caller set it;
//   - no result is a signalling NaN, except the arguments that copysign, fmax
//     and fmin return as they are;
//   - a second call gives the same bits and the same errno;
//   - apart from nextafter and nexttoward, the MXCSR setting changes nothing:
//     the same bits and errno as with both flush bits clear;
//   - fmax and fmin return one of their arguments, bit for bit; copysign
//     changes nothing but the sign bit of x;
//   - lround and llround agree in value and errno.
// The sanitizers add: no invalid memory access, no undefined behaviour (out of
// range float-to-integer conversions included).
#include <fpu_control.h>
#include <xmmintrin.h>

#include <cerrno>
#include <cfenv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "support/flag_rules.hpp"
#include "support/function_table.hpp"

namespace {

using kestle_test::all_functions;
using kestle_test::bits_of;
using kestle_test::function_entry;
using kestle_test::result_bits;

constexpr int sentinel = 0x5EED;
constexpr unsigned flush_to_zero = 0x8000, denormals_are_zero = 0x0040;
const int exception_flags[] = {FE_INVALID, FE_DIVBYZERO, FE_OVERFLOW, FE_UNDERFLOW, FE_INEXACT};

void require(bool ok) {
  if (!ok) __builtin_trap();
}

long double value_at(const std::uint8_t* p) {
  std::uint64_t significand;
  std::uint16_t sign_exponent;
  std::memcpy(&significand, p, 8);
  std::memcpy(&sign_exponent, p + 8, 2);
  return kestle_test::long_double_of(sign_exponent, significand);
}

struct outcome {
  result_bits bits;
  int err;
  int raised;
};

fpu_control_t control_word() {
  fpu_control_t cw;
  _FPU_GETCW(cw);
  return cw;
}

// One call, errno primed with the sentinel and the flags clear; for the
// guarded functions, the chosen flags raised before and required after, for
// the others only the flags their result justifies. The control word comes
// back as it was.
outcome call(const function_entry& f, long double x, long double y, int flags) {
  std::feclearexcept(FE_ALL_EXCEPT);
  if (f.guards_flags) {
    std::feraiseexcept(flags);
    flags = std::fetestexcept(FE_ALL_EXCEPT);
  }
  const fpu_control_t cw = control_word();
  errno = sentinel;
  const result_bits r = f.call(x, y);
  const int err = errno;
  const int raised = std::fetestexcept(FE_ALL_EXCEPT);
  require(control_word() == cw);
  if (f.guards_flags) {
    require(raised == flags);
  } else {
    require((raised & ~kestle_test::allowed_flags(f, x, y, r, err)) == 0);
  }
  std::feclearexcept(FE_ALL_EXCEPT);
  return {r, err, raised};
}

// A denormal or pseudo-denormal: exponent field 0, significand not 0.
bool is_denormal(long double v) {
  const orv_kestle::math::fp::x87_bits b = orv_kestle::math::fp::to_bits(v);
  return b.exponent() == 0 && b.significand != 0;
}

bool is_nan_result(const result_bits& r) { return (r.high & 0x7FFF) == 0x7FFF && r.low != 0x8000000000000000ull; }

const function_entry& named(const char* name) {
  for (const function_entry& f : all_functions) {
    if (std::strcmp(f.name, name) == 0) return f;
  }
  __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t bytes[22] = {};
  std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
  const long double x = value_at(bytes);
  const long double y = size >= 20 ? value_at(bytes + 10) : x;
  std::uint8_t control = bytes[20];
  if (size < 21) {
    for (std::size_t i = 0; i < size; ++i) control = static_cast<std::uint8_t>(control * 31 + data[i]);
  }
  int flags = 0;
  for (int i = 0; i < 5; ++i) {
    if ((control >> i) & 1) flags |= exception_flags[i];
  }
  const unsigned saved_csr = _mm_getcsr();
  const unsigned plain_csr = saved_csr & ~(flush_to_zero | denormals_are_zero);
  unsigned csr = plain_csr;
  if (control & 0x20) csr |= flush_to_zero;
  if (control & 0x40) csr |= denormals_are_zero;
  _mm_setcsr(csr);
  const std::uint8_t environment = size >= 22 ? bytes[21] : static_cast<std::uint8_t>(control * 37 + 11);
  const fpu_control_t saved_cw = control_word();
  const fpu_control_t directions[] = {_FPU_RC_NEAREST, _FPU_RC_DOWN, _FPU_RC_UP, _FPU_RC_ZERO};
  fpu_control_t cw = static_cast<fpu_control_t>((saved_cw & ~(_FPU_RC_ZERO | _FPU_EXTENDED)) |
                                                directions[environment & 3]);
  if (environment & 0x04) {
    cw |= _FPU_SINGLE;
  } else {
    cw |= (control & 0x80) ? _FPU_DOUBLE : _FPU_EXTENDED;
  }
  const int unmasked_choices[] = {0, FE_INVALID, FE_DIVBYZERO, FE_OVERFLOW, FE_UNDERFLOW, FE_INEXACT, 0, 0};
  const unsigned choice = (environment >> 3) & 7;
  const int unmasked = unmasked_choices[choice];
  const bool denormal_unmasked = choice == 6;
  // MXCSR's mask of each exception lies 7 bits above its flag.
  const unsigned sse_unmasked =
      choice == 7 ? static_cast<unsigned>(flags) << 7 | ((environment & 0x40) ? _MM_MASK_DENORM : 0u) : 0u;
  const bool denormal_args = is_denormal(x) || is_denormal(y);
  const bool real_args = kestle_test::is_number(x) && kestle_test::is_number(y);
  _FPU_SETCW(cw);

  for (const function_entry& f : all_functions) {
    const outcome first = call(f, x, y, flags);
    require(kestle_test::allowed_errno(first.err, sentinel));
    if (!f.writes_errno) require(first.err == sentinel);
    if (f.kind == kestle_test::result_kind::real) {
      if (first.err == EDOM) require(kestle_test::is_report_nan(first.bits));
      if (real_args && is_nan_result(first.bits)) require(first.err == EDOM);
      if (!f.returns_arguments()) {
        require(!kestle_test::is_signalling_nan(kestle_test::long_double_of(first.bits.high, first.bits.low)));
      }
    }
    const outcome again = call(f, x, y, flags);
    require(again.bits == first.bits && again.err == first.err);
    if (csr != plain_csr && !f.follows_mxcsr()) {
      _mm_setcsr(plain_csr);
      const outcome plain = call(f, x, y, flags);
      _mm_setcsr(csr);
      require(plain.bits == first.bits && plain.err == first.err);
    }
    if (cw != saved_cw) {
      _FPU_SETCW(saved_cw);
      const outcome plain = call(f, x, y, flags);
      _FPU_SETCW(cw);
      require(plain.bits == first.bits && plain.err == first.err);
    }
    // A trap here is a call that raises, unmasked, what it does not raise
    // masked (the guarded functions raise nothing of their own).
    if (unmasked != 0 && (f.guards_flags || (first.raised & unmasked) == 0)) {
      std::feclearexcept(FE_ALL_EXCEPT);
      feenableexcept(unmasked);
      const result_bits r = f.call(x, y);
      fedisableexcept(FE_ALL_EXCEPT);
      require(r == first.bits);
    }
    if (denormal_unmasked && (f.guards_flags || !denormal_args)) {
      __asm__ volatile("fnclex");
      const fpu_control_t unmasked_cw = static_cast<fpu_control_t>(cw & ~_FPU_MASK_DM);
      _FPU_SETCW(unmasked_cw);
      const result_bits r = f.call(x, y);
      _FPU_SETCW(cw);
      require(r == first.bits);
    }
    const int sse_raised_flags = static_cast<int>(sse_unmasked >> 7) & FE_ALL_EXCEPT;
    if (sse_unmasked != 0 && (f.guards_flags || ((first.raised & sse_raised_flags) == 0 &&
                                                 !((sse_unmasked & _MM_MASK_DENORM) && denormal_args)))) {
      std::feclearexcept(FE_ALL_EXCEPT);
      const unsigned unmasked_csr = (csr & ~sse_unmasked) & ~0x3Fu;
      _mm_setcsr(unmasked_csr);
      const result_bits r = f.call(x, y);
      const unsigned after = _mm_getcsr();
      _mm_setcsr(csr);
      require(r == first.bits);
      require((after & ~0x3Fu) == unmasked_csr);
    }
  }

  const result_bits bx = bits_of(x), by = bits_of(y);
  for (const char* name : {"fmaxl", "fminl"}) {
    const result_bits r = named(name).call(x, y);
    require(r == bx || r == by);
  }
  const result_bits c = named("copysignl").call(x, y);
  require(c.low == bx.low && (c.high & 0x7FFF) == (bx.high & 0x7FFF));
  const outcome l = call(named("lroundl"), x, y, flags);
  const outcome ll = call(named("llroundl"), x, y, flags);
  require(l.bits == ll.bits && l.err == ll.err);

  _FPU_SETCW(saved_cw);
  _mm_setcsr(saved_csr);
  std::feclearexcept(FE_ALL_EXCEPT);
  return 0;
}
