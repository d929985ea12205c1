/* The classification loops, in C++ (classify.cpp): the library exports the
   six classification functions as C++ templates for long double only. Each
   function of functions.def's KESTLE_PY_CLASSIFY rows has three loops, for
   float32, float64 and long double arguments, with the signature of
   numpy's PyUFuncGenericFunction (npy_intp is intptr_t). */
#ifndef KESTLE_PY_CLASSIFY_H
#define KESTLE_PY_CLASSIFY_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KESTLE_PY_CLASSIFY_LOOP(name, suffix) \
  void kestle_py_##name##_##suffix##_loop(char **args, intptr_t const *dimensions, intptr_t const *steps, void *data)

#define KESTLE_PY_REAL(stem, arity, check, identity)
#define KESTLE_PY_INTEGER(stem, c_type, npy_type)
#define KESTLE_PY_SELECT(stem, identity)
#define KESTLE_PY_CLASSIFY(stem, c_type, npy_type) \
  KESTLE_PY_CLASSIFY_LOOP(stem, f);                \
  KESTLE_PY_CLASSIFY_LOOP(stem, d);                \
  KESTLE_PY_CLASSIFY_LOOP(stem, g);
#include "functions.def"
#undef KESTLE_PY_REAL
#undef KESTLE_PY_INTEGER
#undef KESTLE_PY_SELECT
#undef KESTLE_PY_CLASSIFY

#ifdef __cplusplus
}
#endif

#endif
