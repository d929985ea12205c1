/* The caller's exception flags, kept while a loop runs and given back as
   they were, in C and C++ (module.c and classify.cpp).

   They live in two registers, the x87 status word and MXCSR. The C
   library's fegetexceptflag/fesetexceptflag pair costs about 70 ns a call
   of the loop, nearly all of it fesetexceptflag's fnstenv/fldenv, and it
   writes the union of the two registers' flags back into both. Instead the
   guard reads both registers on entry (fnstsw to a register, stmxcsr: a few
   cycles) and on exit writes back only what changed:
     - x87: the whole exception field, bits 0-5 (C's five flags and the
       denormal-operand flag, which a caller that unmasked it would see as a
       trap at its next x87 instruction). Nothing is written when no bit of
       it changed; fnclex when the caller had no x87 flag and no stack fault
       (numpy clears the flags before it runs a loop, so this is the common
       case of a call that raised a flag); otherwise the status word is
       patched through fnstenv/fldenv.
     - MXCSR: the caller's whole register, with one ldmxcsr, when it
       differs. Nothing the loops call changes its controls (the library
       gives the caller's rounding and masks back), so this gives back its
       flags exactly.
   Each register keeps its own flags, so fetestexcept, the union of the two,
   sees exactly what it saw before. The library's own flag guard of tgamma
   and lgamma works the same way. */
#ifndef KESTLE_PY_FLAG_GUARD_H
#define KESTLE_PY_FLAG_GUARD_H

#include <stdint.h>
#include <xmmintrin.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
  uint16_t x87;
  unsigned mxcsr;
  int with_mxcsr;
} kestle_py_flags;

enum {
  kestle_py_x87_flags = 0x3f,    /* the exception field */
  kestle_py_x87_any_flag = 0x7f, /* and the stack fault: fnclex is exact only when none was set */
};

/* The status word to a register. The "memory" clobber keeps it in its place
   among the loop's stores and calls. */
static inline uint16_t kestle_py_x87_status(void) {
  uint16_t sw;
  __asm__ volatile("fnstsw %0" : "=a"(sw) : : "memory");
  return sw;
}

/* The status word's exception field set to `flags`, its other bits (the
   stack top among them) as they are: store the environment, patch the
   status word (offset 4), load it back, in one asm statement. Cold: it runs
   only when the caller had x87 flags of its own and the loop raised others. */
__attribute__((noinline, cold)) static void kestle_py_patch_x87(uint16_t flags) {
  unsigned char env[28];
  const uint16_t keep = (uint16_t)~kestle_py_x87_flags;
  __asm__ volatile("fnstenv (%1)\n\tandw %2, 4(%1)\n\torw %3, 4(%1)\n\tfldenv (%1)"
                   : "+m"(env)
                   : "r"(env), "r"(keep), "r"(flags)
                   : "memory");
}

/* with_mxcsr 0: the loop calls only the library's own x87 code (copysign,
   fmax, fmin and the classification templates compare and select in the
   x87 and call no C library function, whose SSE arithmetic alone writes
   MXCSR's flags), so MXCSR is neither read nor written: two stmxcsr less,
   as the library's guard leaves MXCSR alone for a computation that calls
   no C library function. */
static inline kestle_py_flags kestle_py_save_flags(int with_mxcsr) {
  kestle_py_flags f;
  f.x87 = kestle_py_x87_status();
  f.mxcsr = with_mxcsr ? _mm_getcsr() : 0;
  f.with_mxcsr = with_mxcsr;
  return f;
}

static inline void kestle_py_restore_flags(const kestle_py_flags *f) {
  const uint16_t sw = kestle_py_x87_status();
  if (__builtin_expect(((sw ^ f->x87) & kestle_py_x87_flags) != 0, 0)) {
    if ((f->x87 & kestle_py_x87_any_flag) == 0) {
      __asm__ volatile("fnclex" : : : "memory");
    } else {
      kestle_py_patch_x87((uint16_t)(f->x87 & kestle_py_x87_flags));
    }
  }
  if (f->with_mxcsr && __builtin_expect(_mm_getcsr() != f->mxcsr, 0)) _mm_setcsr(f->mxcsr);
}

#ifdef __cplusplus
}
#endif

#endif
