/* The classification loops, in C++ (classify.cpp): the library exports the
   six classification functions as C++ templates for long double only. Each
   loop has the signature of numpy's PyUFuncGenericFunction (npy_intp is
   intptr_t). */
#ifndef KESTLE_PY_CLASSIFY_H
#define KESTLE_PY_CLASSIFY_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KESTLE_PY_CLASSIFY_LOOP(name) \
  void kestle_py_##name##_loop(char **args, intptr_t const *dimensions, intptr_t const *steps, void *data)

KESTLE_PY_CLASSIFY_LOOP(fpclassify);
KESTLE_PY_CLASSIFY_LOOP(isnan);
KESTLE_PY_CLASSIFY_LOOP(isinf);
KESTLE_PY_CLASSIFY_LOOP(isfinite);
KESTLE_PY_CLASSIFY_LOOP(isnormal);
KESTLE_PY_CLASSIFY_LOOP(signbit);

#ifdef __cplusplus
}
#endif

#endif
