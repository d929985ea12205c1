// The classification ufuncs' loops. Each stores an int (fpclassify) or a
// numpy bool (one byte, 0 or 1).
//
// long double: the library's template orv_kestle::math::tr1::NAME<long
// double> for every element. The templates never touch errno; a signalling
// NaN or a rejected encoding may raise the hardware's invalid flag inside
// them, which numpy's isnan does not report either: the loop gives the
// caller's exception flags back as it found them (flag_guard.h).
//
// float32 and float64: the class of the value widened to long double, read
// from the encoding with integer operations only, so that a signalling NaN
// raises nothing (numpy's cast to long double would quiet it and raise
// invalid). Widening is exact and keeps the sign, infinities and NaN-ness;
// every nonzero finite float32 or float64, a denormal one included, is a
// normal long double, as the long double loop says of the cast argument.
#include "classify.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "flag_guard.h"
#include "orv_kestle_math_c99l.h"

namespace {

namespace tr1 = orv_kestle::math::tr1;

// An element: numpy hands its loops aligned operands; read in the call, a
// long double argument is pushed from the array as a C++ caller pushes it.
template <class Argument>
inline Argument element(const char* p) {
  if constexpr (std::is_same<Argument, long double>::value) {
    return *reinterpret_cast<const long double*>(p);
  } else {
    Argument a;
    std::memcpy(&a.bits, p, sizeof a.bits);
    return a;
  }
}

template <class Stored, class Argument, class Result, Result (*f)(Argument)>
inline void classify_elements(char** args, intptr_t n, intptr_t is, intptr_t os) {
  const char* in = args[0];
  char* out = args[1];
  for (intptr_t i = 0; i < n; i++, in += is, out += os) {
    const Stored r = static_cast<Stored>(f(element<Argument>(in)));
    std::memcpy(out, &r, sizeof r);
  }
}

// Contiguous operands, numpy's usual case, step by constants.
template <class Stored, class Argument, class Result, Result (*f)(Argument)>
inline void classify_strided(char** args, intptr_t const* dimensions, intptr_t const* steps) {
  if (steps[0] == sizeof(Argument) && steps[1] == sizeof(Stored)) {
    classify_elements<Stored, Argument, Result, f>(args, dimensions[0], sizeof(Argument), sizeof(Stored));
  } else {
    classify_elements<Stored, Argument, Result, f>(args, dimensions[0], steps[0], steps[1]);
  }
}

template <class Stored, class Result, Result (*f)(long double)>
void classify_loop(char** args, intptr_t const* dimensions, intptr_t const* steps) {
  const kestle_py_flags flags = kestle_py_save_flags(0);  // the templates compute in the x87 alone
  classify_strided<Stored, long double, Result, f>(args, dimensions, steps);
  kestle_py_restore_flags(&flags);
}

// The encodings of float32 (U = uint32_t) and float64 (uint64_t).
template <class U>
struct encoding {
  static constexpr U sign = static_cast<U>(U{1} << (sizeof(U) * 8 - 1));
  static constexpr U infinity = static_cast<U>(sizeof(U) == 4 ? 0x7f800000u : 0x7ff0000000000000u);
  U bits;
  U magnitude() const { return bits & ~sign; }
};

template <class U>
int fpclassify_bits(encoding<U> e) {
  const U a = e.magnitude();
  if (a > encoding<U>::infinity) return FP_NAN;
  if (a == encoding<U>::infinity) return FP_INFINITE;
  return a == 0 ? FP_ZERO : FP_NORMAL;
}
template <class U>
bool isnan_bits(encoding<U> e) {
  return e.magnitude() > encoding<U>::infinity;
}
template <class U>
bool isinf_bits(encoding<U> e) {
  return e.magnitude() == encoding<U>::infinity;
}
template <class U>
bool isfinite_bits(encoding<U> e) {
  return e.magnitude() < encoding<U>::infinity;
}
template <class U>
bool isnormal_bits(encoding<U> e) {
  return e.magnitude() != 0 && e.magnitude() < encoding<U>::infinity;
}
template <class U>
bool signbit_bits(encoding<U> e) {
  return (e.bits & encoding<U>::sign) != 0;
}

}  // namespace

#define KESTLE_PY_REAL(stem, arity, check, identity)
#define KESTLE_PY_INTEGER(stem, c_type, npy_type)
#define KESTLE_PY_SELECT(stem, identity)
#define KESTLE_PY_CLASSIFY(stem, c_type, npy_type)                                                            \
  extern "C" KESTLE_PY_CLASSIFY_LOOP(stem, g) {                                                               \
    (void)data;                                                                                               \
    classify_loop<c_type, c_type, tr1::stem<long double>>(args, dimensions, steps);                           \
  }                                                                                                           \
  extern "C" KESTLE_PY_CLASSIFY_LOOP(stem, f) {                                                               \
    (void)data;                                                                                               \
    classify_strided<c_type, encoding<std::uint32_t>, c_type, stem##_bits<std::uint32_t>>(args, dimensions,  \
                                                                                          steps);             \
  }                                                                                                           \
  extern "C" KESTLE_PY_CLASSIFY_LOOP(stem, d) {                                                               \
    (void)data;                                                                                               \
    classify_strided<c_type, encoding<std::uint64_t>, c_type, stem##_bits<std::uint64_t>>(args, dimensions,  \
                                                                                          steps);             \
  }
#include "functions.def"
