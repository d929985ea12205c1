/* orv_kestle_math._core: the library's functions as numpy ufuncs.
 *
 * One ufunc per exported function, each with a single loop over the x87
 * 80-bit long double (numpy's 'g'): g->g, gg->g, g->l (lround), g->q
 * (llround), and the classification loops of classify.cpp (g->i, g->?).
 * numpy reaches the loop from float64, float32 and integer arguments by safe
 * casting. The loops touch no Python object, so numpy runs them without the
 * GIL.
 *
 * Reports. The library reports through errno; numpy through the
 * floating-point status that np.errstate governs, which it reads from the
 * processor's exception flags after the loop. Around its calls a loop saves
 * the caller's errno and exception flags, resets errno to 0 and maps every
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
#include <fenv.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "classify.h"
#include "docstrings.h"
#include "orv_kestle_math_c99l.h"

enum { status_invalid = 1u, status_overflow = 2u, status_underflow = 4u };

/* The caller's errno and exception flags, kept while a loop runs. */
typedef struct {
  int saved_errno;
  fexcept_t flags;
} call_guard;

static inline void guard_enter(call_guard *g) {
  g->saved_errno = errno;
  fegetexceptflag(&g->flags, FE_ALL_EXCEPT);
  errno = 0;
}

static inline void guard_leave(call_guard *g, unsigned status) {
  fesetexceptflag(&g->flags, FE_ALL_EXCEPT);
  if (status & status_invalid) npy_set_floatstatus_invalid();
  if (status & status_overflow) npy_set_floatstatus_overflow();
  if (status & status_underflow) npy_set_floatstatus_underflow();
  errno = g->saved_errno;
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
#define KESTLE_LOOP(stem, nargs, result_size)                                                                   \
  static void loop_##stem(char **args, npy_intp const *dimensions, npy_intp const *steps, void *data) {         \
    (void)data;                                                                                                 \
    static const npy_intp contiguous[3] = {sizeof(long double), nargs == 2 ? sizeof(long double) : result_size, \
                                           result_size};                                                        \
    int is_contiguous = 1;                                                                                      \
    for (int j = 0; j <= nargs; j++) is_contiguous &= steps[j] == contiguous[j];                                \
    call_guard g;                                                                                               \
    guard_enter(&g);                                                                                            \
    const unsigned status =                                                                                     \
        is_contiguous ? body_##stem(args, dimensions[0], contiguous) : body_##stem(args, dimensions[0], steps); \
    guard_leave(&g, status);                                                                                    \
  }

/* g->g and gg->g. The pointers are named, not an array, so that they stay
   in registers. */
#define REAL_LOOP(stem, nargs, check, ...)                                                                            \
  static inline __attribute__((always_inline)) unsigned body_##stem(char **args, npy_intp n, npy_intp const *steps) { \
    char *in0 = args[0], *in1 = args[nargs - 1], *out = args[nargs];                                                  \
    const npy_intp s0 = steps[0], s1 = steps[nargs - 1], so = steps[nargs];                                           \
    int *const err = &errno;                                                                                          \
    unsigned status = 0;                                                                                              \
    for (npy_intp i = 0; i < n; i++, in0 += s0, in1 += s1, out += so) {                                               \
      /* numpy hands its loops aligned operands; read in the call, the                                                \
         argument is pushed from the array as a C caller pushes it. */                                                \
      const long double *const x = (const long double *)in0, *const y = (const long double *)in1;                     \
      if (check == args_always) status |= argument_status(in0) | (nargs == 2 ? argument_status(in1) : 0);             \
      const long double r = orv_kestle_##stem##l(__VA_ARGS__);                                                        \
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
  KESTLE_LOOP(stem, nargs, sizeof(long double))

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
  KESTLE_LOOP(stem, 1, sizeof(type))

REAL_LOOP(erf, 1, args_always, *x)
REAL_LOOP(erfc, 1, args_always, *x)
REAL_LOOP(tgamma, 1, args_always, *x)
REAL_LOOP(lgamma, 1, args_always, *x)
REAL_LOOP(expm1, 1, args_always, *x)
REAL_LOOP(log1p, 1, args_always, *x)
REAL_LOOP(asinh, 1, args_always, *x)
REAL_LOOP(acosh, 1, args_always, *x)
REAL_LOOP(atanh, 1, args_always, *x)
REAL_LOOP(cbrt, 1, args_always, *x)
REAL_LOOP(round, 1, args_rounding, *x)
REAL_LOOP(trunc, 1, args_rounding, *x)
REAL_LOOP(hypot, 2, args_on_report, *x, *y)
REAL_LOOP(nextafter, 2, args_on_report, *x, *y)
REAL_LOOP(nexttoward, 2, args_on_report, *x, *y)
REAL_LOOP(fmax, 2, args_never, *x, *y)
REAL_LOOP(fmin, 2, args_never, *x, *y)
REAL_LOOP(copysign, 2, args_never, *x, *y)
INTEGER_LOOP(lround, npy_long)
INTEGER_LOOP(llround, npy_longlong)

typedef struct {
  const char *name;
  const char *doc;
  int nin;
  char result_type;
  int identity;
  /* What PyUFunc_FromFuncAndData keeps pointers to. */
  PyUFuncGenericFunction loops[1];
  void *data[1];
  char types[3];
} ufunc_entry;

#define UNARY(stem, type)                                                                                        \
  {                                                                                                              \
    .name = #stem, .doc = KESTLE_DOC_##stem, .nin = 1, .result_type = type, .identity = PyUFunc_None, .loops = { \
      loop_##stem                                                                                                \
    }                                                                                                            \
  }
#define BINARY(stem, id)                                                                                         \
  {                                                                                                              \
    .name = #stem, .doc = KESTLE_DOC_##stem, .nin = 2, .result_type = NPY_LONGDOUBLE, .identity = id, .loops = { \
      loop_##stem                                                                                                \
    }                                                                                                            \
  }
#define CLASSIFY(stem, type)                                                                                     \
  {                                                                                                              \
    .name = #stem, .doc = KESTLE_DOC_##stem, .nin = 1, .result_type = type, .identity = PyUFunc_None, .loops = { \
      kestle_py_##stem##_loop                                                                                    \
    }                                                                                                            \
  }

/* numpy's own ufuncs of the same names have the same identities (hypot 0,
   fmax and fmin reorderable without one). */
static ufunc_entry entries[] = {
    UNARY(erf, NPY_LONGDOUBLE),
    UNARY(erfc, NPY_LONGDOUBLE),
    UNARY(tgamma, NPY_LONGDOUBLE),
    UNARY(lgamma, NPY_LONGDOUBLE),
    UNARY(expm1, NPY_LONGDOUBLE),
    UNARY(log1p, NPY_LONGDOUBLE),
    UNARY(asinh, NPY_LONGDOUBLE),
    UNARY(acosh, NPY_LONGDOUBLE),
    UNARY(atanh, NPY_LONGDOUBLE),
    UNARY(cbrt, NPY_LONGDOUBLE),
    BINARY(hypot, PyUFunc_Zero),
    BINARY(nextafter, PyUFunc_None),
    BINARY(nexttoward, PyUFunc_None),
    UNARY(round, NPY_LONGDOUBLE),
    UNARY(trunc, NPY_LONGDOUBLE),
    UNARY(lround, NPY_LONG),
    UNARY(llround, NPY_LONGLONG),
    BINARY(fmax, PyUFunc_ReorderableNone),
    BINARY(fmin, PyUFunc_ReorderableNone),
    BINARY(copysign, PyUFunc_None),
    CLASSIFY(fpclassify, NPY_INT),
    CLASSIFY(isnan, NPY_BOOL),
    CLASSIFY(isinf, NPY_BOOL),
    CLASSIFY(isfinite, NPY_BOOL),
    CLASSIFY(isnormal, NPY_BOOL),
    CLASSIFY(signbit, NPY_BOOL),
};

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
  for (size_t i = 0; i < sizeof entries / sizeof entries[0]; i++) {
    ufunc_entry *e = &entries[i];
    const int nin = e->nin;
    e->data[0] = NULL;
    e->types[0] = NPY_LONGDOUBLE;
    e->types[1] = nin == 2 ? NPY_LONGDOUBLE : e->result_type;
    e->types[2] = e->result_type;
    PyObject *ufunc = PyUFunc_FromFuncAndData(e->loops, e->data, e->types, 1, nin, 1, e->identity, e->name, e->doc, 0);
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
