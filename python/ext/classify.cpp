// The classification ufuncs' loops: each calls the library's template
// orv_kestle::math::tr1::NAME<long double> for every element and stores an
// int (fpclassify) or a numpy bool (one byte, 0 or 1). The templates never
// touch errno; a signalling NaN or a rejected encoding may raise the
// hardware's invalid flag inside them, which numpy's isnan does not report
// either: the loop gives the caller's exception flags back as it found them.
#include "classify.h"

#include <cfenv>
#include <cstring>

#include "orv_kestle_math_c99l.h"

namespace {

namespace tr1 = orv_kestle::math::tr1;

template <class Stored, class Result, Result (*f)(long double)>
inline void classify_elements(char** args, intptr_t n, intptr_t is, intptr_t os) {
  const char* in = args[0];
  char* out = args[1];
  for (intptr_t i = 0; i < n; i++, in += is, out += os) {
    // numpy hands its loops aligned operands; read in the call, the argument
    // is pushed from the array as a C++ caller pushes it.
    const Stored r = static_cast<Stored>(f(*reinterpret_cast<const long double*>(in)));
    std::memcpy(out, &r, sizeof r);
  }
}

// Contiguous operands, numpy's usual case, step by constants.
template <class Stored, class Result, Result (*f)(long double)>
void classify_loop(char** args, intptr_t const* dimensions, intptr_t const* steps) {
  std::fexcept_t flags;
  std::fegetexceptflag(&flags, FE_ALL_EXCEPT);
  if (steps[0] == sizeof(long double) && steps[1] == sizeof(Stored)) {
    classify_elements<Stored, Result, f>(args, dimensions[0], sizeof(long double), sizeof(Stored));
  } else {
    classify_elements<Stored, Result, f>(args, dimensions[0], steps[0], steps[1]);
  }
  std::fesetexceptflag(&flags, FE_ALL_EXCEPT);
}

}  // namespace

#define KESTLE_PY_DEFINE(name, Stored, Result)                                      \
  extern "C" KESTLE_PY_CLASSIFY_LOOP(name) {                                        \
    (void)data;                                                                     \
    classify_loop<Stored, Result, tr1::name<long double>>(args, dimensions, steps); \
  }

KESTLE_PY_DEFINE(fpclassify, int, int)
KESTLE_PY_DEFINE(isnan, unsigned char, bool)
KESTLE_PY_DEFINE(isinf, unsigned char, bool)
KESTLE_PY_DEFINE(isfinite, unsigned char, bool)
KESTLE_PY_DEFINE(isnormal, unsigned char, bool)
KESTLE_PY_DEFINE(signbit, unsigned char, bool)
