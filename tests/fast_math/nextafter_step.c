/* A program built and linked with -Ofast starts with MXCSR's flush-to-zero
   and denormals-are-zero bits set (the compiler links in crtfastmath.o), so
   nextafter's smallest step is the smallest normal value there, as README
   and the reference say: without either bit it would be 2^-16445. */
#include <float.h>
#include <stdio.h>
#include <xmmintrin.h>

#include "orv_kestle_math_c99l.h"

int main(void) {
  const unsigned ftz_daz = 0x8040u;
  volatile long double zero = 0.0L;
  const long double step = orv_kestle_nextafterl(zero, 1.0L);
  if ((_mm_getcsr() & ftz_daz) == 0) {
    printf("MXCSR 0x%04x: neither flush-to-zero nor denormals-are-zero is set at start\n", _mm_getcsr());
    return 1;
  }
  if (step != LDBL_MIN) {
    printf("nextafter(0, 1) = %La, not the smallest normal value %La\n", step, LDBL_MIN);
    return 1;
  }
  return 0;
}
