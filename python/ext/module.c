/* orv_kestle_math._core: the library's functions as numpy ufuncs.
 *
 * One ufunc per exported function, the rows of functions.def, each with a
 * loop over the x87 80-bit long double (numpy's 'g'): g->g, gg->g, g->l
 * (lround), g->q (llround), and the classification loops of classify.cpp
 * (g->i, g->?). copysign, fmax, fmin and the classification functions also
 * have float32 and float64 loops ('f', 'd'), chosen when every argument has
 * that dtype: they read the encodings and touch no floating-point register,
 * so a signalling NaN is neither quieted nor reported, and the answer is the
 * long double function's on the widened arguments. Any other argument
 * reaches the long double loop by numpy's safe casting. The loops touch no
 * Python object, so numpy runs them without the GIL.
 *
 * Reports. The library reports through errno; numpy through the
 * floating-point status that np.errstate governs, which it reads from the
 * processor's exception flags after the loop. Around its calls a long double
 * loop saves the caller's errno and exception flags (flag_guard.h), resets
 * errno to 0 and maps every
 * element's report (after each call that set errno; the rounding functions,
 * whose every report maps to invalid, after their last call):
 *   EDOM (domain and pole errors)                  -> invalid
 *   ERANGE from round, trunc, lround, llround      -> invalid (a rounding error)
 *   ERANGE with an infinite result                 -> overflow
 *   ERANGE with any other result (zero, denormal)  -> underflow
 * and, as numpy's own ufuncs do through the hardware, a signalling NaN or an
 * encoding the x87 rejects (a nonzero exponent with the integer bit clear) as
 * an argument of a computing function -> invalid, whatever the function
 * returned (tgamma and lgamma hide the flag such an argument raises inside
 * them; the rule gives them the same report as the others). copysign, fmax,
 * fmin and the classification functions select, re-sign or inspect their
 * arguments and report nothing, as numpy's copysign, fmax, fmin and isnan.
 * Once the calls are done the loop puts the caller's flags back, so the
 * flags that the library raised on its own (inexact, the invalid of a
 * signalling NaN in fmax, the underflow inside erfc's tail) are not seen,
 * then sets exactly the mapped statuses with npy_set_floatstatus_* and puts
 * errno back. The values are the library's, bit for bit. */
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <numpy/arrayobject.h>
#include <numpy/npy_math.h>
#include <numpy/ufuncobject.h>

#include <errno.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "classify.h"
#include "docstrings.h"
#include "flag_guard.h"
#include "orv_kestle_math_c99l.h"

enum { status_invalid = 1u, status_overflow = 2u, status_underflow = 4u };

/* The caller's errno and exception flags, kept while a loop runs. For
   copysign, fmax and fmin (uses_errno 0) neither errno nor MXCSR: they
   never write errno (their loops never read it either) and compute in the
   x87 alone (flag_guard.h). */
typedef struct {
  int saved_errno;
  kestle_py_flags flags;
} call_guard;

static inline void guard_enter(call_guard *g, int uses_errno) {
  if (uses_errno) g->saved_errno = errno;
  g->flags = kestle_py_save_flags(uses_errno);
  if (uses_errno) errno = 0;
}

static inline void guard_leave(call_guard *g, int uses_errno, unsigned status) {
  kestle_py_restore_flags(&g->flags);
  if (status & status_invalid) npy_set_floatstatus_invalid();
  if (status & status_overflow) npy_set_floatstatus_overflow();
  if (status & status_underflow) npy_set_floatstatus_underflow();
  if (uses_errno) errno = g->saved_errno;
}

/* invalid for a signalling NaN (exponent all ones, integer bit set, quiet bit
   clear, fraction nonzero) or an encoding the x87 rejects (exponent nonzero,
   integer bit clear: pseudo-infinities, pseudo-NaNs, unnormals); 0 for every
   other encoding, pseudo-denormals included. Read from the 10 bytes of the
   element: significand in bytes 0-7, sign and exponent in bytes 8-9. */
static inline unsigned argument_status(const char *p) {
  uint64_t significand;
  uint16_t sign_exponent;
  memcpy(&significand, p, sizeof significand);
  memcpy(&sign_exponent, p + 8, sizeof sign_exponent);
  const unsigned exponent = sign_exponent & 0x7fffu;
  if (exponent == 0) return 0;
  if (!(significand >> 63)) return status_invalid;
  if (exponent == 0x7fffu && !((significand >> 62) & 1u) && (significand << 1) != 0) return status_invalid;
  return 0;
}

/* The loops, one per function, each calling its function directly. An
   element's arguments are examined for the invalid rule above on every call
   (args_always), only after a call that reported or returned a NaN
   (args_on_report), or never (args_never: copysign, fmax and fmin, which
   never write errno either, so their loops do not look at it). hypot,
   nextafter and nexttoward return a NaN or report for every NaN argument
   (docs/reference.md), and do the same for the rejected encodings, which
   compare unordered as NaNs do. The rounding functions (args_rounding)
   report a rounding error for every NaN-like or out-of-range argument and
   nothing else, and every report of theirs maps to invalid: their loops
   read errno once, after the last call.
   tests/test_bits.py holds every function to the rule, and to its errno, on
   every encoding it draws, so a change there shows. Beside these functions'
   few ns per call the checks matter; beside the others' 30 ns and more they
   do not, and asinh and atanh return some rejected encodings as they are,
   without a report. */
enum { args_always, args_on_report, args_rounding, args_never };

/* The status of one element whose call set errno e or returned a NaN. */
static inline unsigned element_status(int e, int result_is_infinite) {
  if (e == EDOM) return status_invalid;
  if (e == ERANGE) return result_is_infinite ? status_overflow : status_underflow;
  return 0;
}

/* A loop's body is an always-inlined function of the strides; the loop runs
   it with constant strides for contiguous operands (numpy's usual case),
   where the compiler then steps the pointers by constants. */
#define KESTLE_LOOP(stem, nargs, result_size, check)                                                            \
  static void loop_##stem(char **args, npy_intp const *dimensions, npy_intp const *steps, void *data) {         \
    (void)data;                                                                                                 \
    static const npy_intp contiguous[3] = {sizeof(long double), nargs == 2 ? sizeof(long double) : result_size, \
                                           result_size};                                                        \
    int is_contiguous = 1;                                                                                      \
    for (int j = 0; j <= nargs; j++) is_contiguous &= steps[j] == contiguous[j];                                \
    call_guard g;                                                                                               \
    guard_enter(&g, check != args_never);                                                                       \
    const unsigned status =                                                                                     \
        is_contiguous ? body_##stem(args, dimensions[0], contiguous) : body_##stem(args, dimensions[0], steps); \
    guard_leave(&g, check != args_never, status);                                                               \
  }

#define CALL_ARGUMENTS_1 *x
#define CALL_ARGUMENTS_2 *x, *y

/* g->g and gg->g. The pointers are named, not an array, so that they stay
   in registers. */
#define REAL_LOOP(stem, nargs, check)                                                                                 \
  static inline __attribute__((always_inline)) unsigned body_##stem(char **args, npy_intp n, npy_intp const *steps) { \
    char *in0 = args[0], *in1 = args[nargs - 1], *out = args[nargs];                                                  \
    const npy_intp s0 = steps[0], s1 = steps[nargs - 1], so = steps[nargs];                                           \
    int *const err = &errno;                                                                                          \
    unsigned status = 0;                                                                                              \
    for (npy_intp i = 0; i < n; i++, in0 += s0, in1 += s1, out += so) {                                               \
      /* numpy hands its loops aligned operands; read in the call, the                                                \
         argument is pushed from the array as a C caller pushes it. */                                                \
      const long double *const x = (const long double *)in0, *const y = (const long double *)in1;                     \
      (void)y;                                                                                                        \
      if (check == args_always) status |= argument_status(in0) | (nargs == 2 ? argument_status(in1) : 0);             \
      const long double r = orv_kestle_##stem##l(CALL_ARGUMENTS_##nargs);                                             \
      if ((check == args_always || check == args_on_report) &&                                                        \
          __builtin_expect(*err != 0 || (check == args_on_report && r != r), 0)) {                                    \
        status |= element_status(*err, isinf(r));                                                                     \
        if (check == args_on_report) status |= argument_status(in0) | (nargs == 2 ? argument_status(in1) : 0);        \
        *err = 0;                                                                                                     \
      }                                                                                                               \
      *(long double *)out = r;                                                                                        \
    }                                                                                                                 \
    if (check == args_rounding && *err != 0) status |= status_invalid;                                                \
    return status;                                                                                                    \
  }                                                                                                                   \
  KESTLE_LOOP(stem, nargs, sizeof(long double), check)

/* g->l and g->q: rounding functions, errno read once (as round's above). */
#define INTEGER_LOOP(stem, type)                                                                                      \
  static inline __attribute__((always_inline)) unsigned body_##stem(char **args, npy_intp n, npy_intp const *steps) { \
    char *in = args[0], *out = args[1];                                                                               \
    const npy_intp is = steps[0], os = steps[1];                                                                      \
    for (npy_intp i = 0; i < n; i++, in += is, out += os) {                                                           \
      *(type *)out = orv_kestle_##stem##l(*(const long double *)in);                                                  \
    }                                                                                                                 \
    return errno != 0 ? status_invalid : 0;                                                                           \
  }                                                                                                                   \
  KESTLE_LOOP(stem, 1, sizeof(type), args_rounding)

/* float32 and float64 for copysign, fmax and fmin, by the encodings alone:
   no floating-point register is touched, so a signalling NaN is returned as
   it is and nothing is raised. Widening to long double is exact and keeps
   the order, the sign and NaN-ness of every value, so these are the long
   double functions' choices (fpclassify.hpp): copysign, the magnitude of x
   with the sign bit of y; fmax, y when x is a NaN or y > x, else x (a NaN
   y gives x, two NaNs the second, equal arguments the first, +0 and -0
   too); fmin the same with y < x. The order of two values that are not
   NaNs is that of their keys: the magnitude's bits, negated for a set sign
   bit, so that -0 and +0 have the same key. */
#define BITS_HELPERS(suffix, uint_t, int_t, sign_bit, infinity_bits)                                 \
  static inline int is_nan_##suffix(uint_t b) { return (b & ~(uint_t)(sign_bit)) > (infinity_bits); } \
  static inline int_t key_##suffix(uint_t b) {                                                       \
    const int_t magnitude = (int_t)(b & ~(uint_t)(sign_bit));                                        \
    return (b & (sign_bit)) ? -magnitude : magnitude;                                                \
  }                                                                                                  \
  static inline uint_t copysign_##suffix(uint_t x, uint_t y) {                                       \
    return (x & ~(uint_t)(sign_bit)) | (y & (sign_bit));                                             \
  }                                                                                                  \
  static inline uint_t fmax_##suffix(uint_t x, uint_t y) {                                           \
    return is_nan_##suffix(x) || (!is_nan_##suffix(y) && key_##suffix(y) > key_##suffix(x)) ? y : x; \
  }                                                                                                  \
  static inline uint_t fmin_##suffix(uint_t x, uint_t y) {                                           \
    return is_nan_##suffix(x) || (!is_nan_##suffix(y) && key_##suffix(y) < key_##suffix(x)) ? y : x; \
  }
BITS_HELPERS(f, uint32_t, int32_t, 0x80000000u, 0x7f800000u)
BITS_HELPERS(d, uint64_t, int64_t, 0x8000000000000000u, 0x7ff0000000000000u)

#define BITS_LOOP(stem, suffix, uint_t)                                                                         \
  static inline __attribute__((always_inline)) void body_##stem##_##suffix(char **args, npy_intp n,             \
                                                                           npy_intp const *steps) {             \
    const char *in0 = args[0], *in1 = args[1];                                                                  \
    char *out = args[2];                                                                                        \
    const npy_intp s0 = steps[0], s1 = steps[1], so = steps[2];                                                 \
    for (npy_intp i = 0; i < n; i++, in0 += s0, in1 += s1, out += so) {                                         \
      uint_t x, y;                                                                                              \
      memcpy(&x, in0, sizeof x);                                                                                \
      memcpy(&y, in1, sizeof y);                                                                                \
      const uint_t r = stem##_##suffix(x, y);                                                                   \
      memcpy(out, &r, sizeof r);                                                                                \
    }                                                                                                           \
  }                                                                                                             \
  static void loop_##stem##_##suffix(char **args, npy_intp const *dimensions, npy_intp const *steps, void *data) { \
    (void)data;                                                                                                 \
    static const npy_intp contiguous[3] = {sizeof(uint_t), sizeof(uint_t), sizeof(uint_t)};                   \
    if (steps[0] == contiguous[0] && steps[1] == contiguous[1] && steps[2] == contiguous[2]) {                 \
      body_##stem##_##suffix(args, dimensions[0], contiguous);                                                  \
    } else {                                                                                                    \
      body_##stem##_##suffix(args, dimensions[0], steps);                                                       \
    }                                                                                                           \
  }

/* The loops of every row of functions.def. */
#define KESTLE_PY_REAL(stem, arity, check, identity) REAL_LOOP(stem, arity, check)
#define KESTLE_PY_INTEGER(stem, c_type, npy_type) INTEGER_LOOP(stem, c_type)
#define KESTLE_PY_SELECT(stem, identity) \
  REAL_LOOP(stem, 2, args_never)         \
  BITS_LOOP(stem, f, uint32_t)           \
  BITS_LOOP(stem, d, uint64_t)
#define KESTLE_PY_CLASSIFY(stem, c_type, npy_type)
#include "functions.def"
#undef KESTLE_PY_REAL
#undef KESTLE_PY_INTEGER
#undef KESTLE_PY_SELECT
#undef KESTLE_PY_CLASSIFY

/* copysign, fmax, fmin and the classification functions: the float32 or
   float64 loop when every argument has that dtype (a Python float is a
   float64), the long double loop for every other combination, which numpy
   reaches by safe casting as it does for the other ufuncs (integers, bools,
   float16, a float32 beside a float64). numpy's own resolver would take the
   first loop every argument casts to safely, and so send integers to the
   float32 or float64 loop and round an int64; a dtype or signature given by
   the caller is resolved by numpy's. */
static int resolve_by_dtype(PyUFuncObject *ufunc, NPY_CASTING casting, PyArrayObject **operands, PyObject *type_tup,
                            PyArray_Descr **out_dtypes) {
  if (type_tup != NULL) return PyUFunc_DefaultTypeResolver(ufunc, casting, operands, type_tup, out_dtypes);
  int type = PyArray_DESCR(operands[0])->type_num;
  for (int i = 1; i < ufunc->nin; i++) {
    if (PyArray_DESCR(operands[i])->type_num != type) type = NPY_LONGDOUBLE;
  }
  if (type != NPY_FLOAT && type != NPY_DOUBLE) type = NPY_LONGDOUBLE;
  const char *types = NULL;
  for (int j = 0; j < ufunc->ntypes; j++) {
    if (ufunc->types[j * ufunc->nargs] == type) types = ufunc->types + j * ufunc->nargs;
  }
  for (int i = 0; i < ufunc->nargs; i++) out_dtypes[i] = PyArray_DescrFromType(types[i]);
  if (PyUFunc_ValidateCasting(ufunc, casting, operands, out_dtypes) < 0) {
    for (int i = 0; i < ufunc->nargs; i++) Py_CLEAR(out_dtypes[i]);
    return -1;
  }
  return 0;
}

enum { max_loops = 3 };

typedef struct {
  const char *name;
  const char *doc;
  int nin;
  int ntypes;
  int identity;
  int by_dtype; /* resolve_by_dtype picks the loop */
  /* What PyUFunc_FromFuncAndData keeps pointers to. */
  PyUFuncGenericFunction loops[max_loops];
  void *data[max_loops];
  char types[max_loops * 3];
} ufunc_entry;

#define G NPY_LONGDOUBLE
#define KESTLE_PY_REAL(stem, arity, check, identity_)                                                           \
  {.name = #stem, .doc = KESTLE_DOC_##stem, .nin = arity, .ntypes = 1, .identity = identity_, .by_dtype = 0,    \
   .loops = {loop_##stem}, .types = {G, G, G}},
#define KESTLE_PY_INTEGER(stem, c_type, npy_type)                                                              \
  {.name = #stem, .doc = KESTLE_DOC_##stem, .nin = 1, .ntypes = 1, .identity = PyUFunc_None, .by_dtype = 0,     \
   .loops = {loop_##stem}, .types = {G, npy_type}},
#define KESTLE_PY_SELECT(stem, identity_)                                                                       \
  {.name = #stem, .doc = KESTLE_DOC_##stem, .nin = 2, .ntypes = 3, .identity = identity_, .by_dtype = 1,        \
   .loops = {loop_##stem##_f, loop_##stem##_d, loop_##stem},                                                    \
   .types = {NPY_FLOAT, NPY_FLOAT, NPY_FLOAT, NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE, G, G, G}},
#define KESTLE_PY_CLASSIFY(stem, c_type, npy_type)                                                             \
  {.name = #stem, .doc = KESTLE_DOC_##stem, .nin = 1, .ntypes = 3, .identity = PyUFunc_None, .by_dtype = 1,     \
   .loops = {kestle_py_##stem##_f_loop, kestle_py_##stem##_d_loop, kestle_py_##stem##_g_loop},                  \
   .types = {NPY_FLOAT, npy_type, NPY_DOUBLE, npy_type, G, npy_type}},
static ufunc_entry entries[] = {
#include "functions.def"
};
#undef KESTLE_PY_REAL
#undef KESTLE_PY_INTEGER
#undef KESTLE_PY_SELECT
#undef KESTLE_PY_CLASSIFY
#undef G

static struct PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT,
    .m_name = "_core",
    .m_doc = "The ufuncs of orv_kestle_math: liborv_kestle_math_c99l for numpy's long double.",
    .m_size = -1,
};

PyMODINIT_FUNC PyInit__core(void) {
  import_array();
  import_umath();
  PyObject *module = PyModule_Create(&module_def);
  if (!module) return NULL;
  const size_t count = sizeof entries / sizeof entries[0];
  /* The names in the table's order, for the package's __init__. */
  PyObject *names = PyTuple_New((Py_ssize_t)count);
  if (!names || PyModule_AddObject(module, "functions", names) < 0) {
    Py_XDECREF(names);
    Py_DECREF(module);
    return NULL;
  }
  for (size_t i = 0; i < count; i++) {
    ufunc_entry *e = &entries[i];
    for (int j = 0; j < e->ntypes; j++) e->data[j] = NULL;
    PyObject *ufunc = PyUFunc_FromFuncAndData(e->loops, e->data, e->types, e->ntypes, e->nin, 1, e->identity,
                                              e->name, e->doc, 0);
    if (ufunc && e->by_dtype) ((PyUFuncObject *)ufunc)->type_resolver = resolve_by_dtype;
    PyObject *name = PyUnicode_FromString(e->name);
    if (!name) {
      Py_XDECREF(ufunc);
      Py_DECREF(module);
      return NULL;
    }
    PyTuple_SET_ITEM(names, (Py_ssize_t)i, name);
    if (!ufunc || PyModule_AddObject(module, e->name, ufunc) < 0) {
      Py_XDECREF(ufunc);
      Py_DECREF(module);
      return NULL;
    }
  }
  /* The release of the library linked in, from its header. */
  PyObject *version = PyUnicode_FromFormat("%d.%d.%d", ORV_KESTLE_MATH_C99L_VERSION_MAJOR,
                                           ORV_KESTLE_MATH_C99L_VERSION_MINOR, ORV_KESTLE_MATH_C99L_VERSION_PATCH);
  if (!version || PyModule_AddObject(module, "library_version", version) < 0) {
    Py_XDECREF(version);
    Py_DECREF(module);
    return NULL;
  }
  return module;
}
