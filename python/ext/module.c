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
 * the caller's errno and exception flags, resets errno to 0 and, after every
 * call that set it, maps the report of that element:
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

/* The status for an errno report with result r. */
static inline unsigned report_status(int e, long double r, int rounding) {
  if (e == EDOM) return status_invalid;
  if (e == ERANGE) return rounding ? status_invalid : isinf(r) ? status_overflow : status_underflow;
  return 0;
}

typedef enum {
  real_1,      /* g->g, reports through errno */
  rounding_1,  /* g->g, ERANGE is a rounding error */
  real_2,      /* gg->g, reports through errno */
  select_2,    /* gg->g, selects or re-signs an argument: no report */
  long_1,      /* g->l, ERANGE is a rounding error */
  llong_1,     /* g->q, ERANGE is a rounding error */
  classify_1,  /* g->i or g->?, classify.cpp */
} loop_kind;

typedef struct {
  const char *name;
  const char *doc;
  loop_kind kind;
  long double (*f1)(long double);
  long double (*f2)(long double, long double);
  long (*fl)(long double);
  long long (*fq)(long double);
  PyUFuncGenericFunction classify_loop;
  char result_type;
  int identity;
  /* What PyUFunc_FromFuncAndData keeps pointers to. */
  PyUFuncGenericFunction loops[1];
  void *data[1];
  char types[3];
} ufunc_entry;

static void loop_real_1(char **args, npy_intp const *dimensions, npy_intp const *steps, void *data) {
  const ufunc_entry *e = data;
  long double (*const f)(long double) = e->f1;
  const int rounding = e->kind == rounding_1;
  const char *in = args[0];
  char *out = args[1];
  const npy_intp n = dimensions[0], is = steps[0], os = steps[1];
  call_guard g;
  guard_enter(&g);
  int *const err = &errno;
  unsigned status = 0;
  for (npy_intp i = 0; i < n; i++, in += is, out += os) {
    long double x;
    memcpy(&x, in, sizeof x);
    status |= argument_status(in);
    const long double r = f(x);
    if (*err) {
      status |= report_status(*err, r, rounding);
      *err = 0;
    }
    *(long double *)out = r;
  }
  guard_leave(&g, status);
}

static void loop_real_2(char **args, npy_intp const *dimensions, npy_intp const *steps, void *data) {
  const ufunc_entry *e = data;
  long double (*const f)(long double, long double) = e->f2;
  const int reports = e->kind == real_2;
  const char *in0 = args[0], *in1 = args[1];
  char *out = args[2];
  const npy_intp n = dimensions[0], is0 = steps[0], is1 = steps[1], os = steps[2];
  call_guard g;
  guard_enter(&g);
  int *const err = &errno;
  unsigned status = 0;
  for (npy_intp i = 0; i < n; i++, in0 += is0, in1 += is1, out += os) {
    long double x, y;
    memcpy(&x, in0, sizeof x);
    memcpy(&y, in1, sizeof y);
    if (reports) status |= argument_status(in0) | argument_status(in1);
    const long double r = f(x, y);
    if (*err) {
      status |= report_status(*err, r, 0);
      *err = 0;
    }
    *(long double *)out = r;
  }
  /* copysign, fmax and fmin never write errno (the library's catalogue says
     so and the tests check it), so their mapped status stays 0. */
  guard_leave(&g, status);
}

static void loop_long_1(char **args, npy_intp const *dimensions, npy_intp const *steps, void *data) {
  const ufunc_entry *e = data;
  long (*const f)(long double) = e->fl;
  const char *in = args[0];
  char *out = args[1];
  const npy_intp n = dimensions[0], is = steps[0], os = steps[1];
  call_guard g;
  guard_enter(&g);
  int *const err = &errno;
  unsigned status = 0;
  for (npy_intp i = 0; i < n; i++, in += is, out += os) {
    long double x;
    memcpy(&x, in, sizeof x);
    status |= argument_status(in);
    const long r = f(x);
    if (*err) {
      status |= report_status(*err, 0.0L, 1);
      *err = 0;
    }
    *(npy_long *)out = r;
  }
  guard_leave(&g, status);
}

static void loop_llong_1(char **args, npy_intp const *dimensions, npy_intp const *steps, void *data) {
  const ufunc_entry *e = data;
  long long (*const f)(long double) = e->fq;
  const char *in = args[0];
  char *out = args[1];
  const npy_intp n = dimensions[0], is = steps[0], os = steps[1];
  call_guard g;
  guard_enter(&g);
  int *const err = &errno;
  unsigned status = 0;
  for (npy_intp i = 0; i < n; i++, in += is, out += os) {
    long double x;
    memcpy(&x, in, sizeof x);
    status |= argument_status(in);
    const long long r = f(x);
    if (*err) {
      status |= report_status(*err, 0.0L, 1);
      *err = 0;
    }
    *(npy_longlong *)out = r;
  }
  guard_leave(&g, status);
}

#define UNARY(stem, k) \
  { .name = #stem, .doc = KESTLE_DOC_##stem, .kind = k, .f1 = orv_kestle_##stem##l, .result_type = NPY_LONGDOUBLE, \
    .identity = PyUFunc_None }
#define BINARY(stem, k, id) \
  { .name = #stem, .doc = KESTLE_DOC_##stem, .kind = k, .f2 = orv_kestle_##stem##l, .result_type = NPY_LONGDOUBLE, \
    .identity = id }
#define CLASSIFY(stem, type) \
  { .name = #stem, .doc = KESTLE_DOC_##stem, .kind = classify_1, .classify_loop = kestle_py_##stem##_loop, \
    .result_type = type, .identity = PyUFunc_None }

/* numpy's own ufuncs of the same names have the same identities (hypot 0,
   fmax and fmin reorderable without one). */
static ufunc_entry entries[] = {
    UNARY(erf, real_1),
    UNARY(erfc, real_1),
    UNARY(tgamma, real_1),
    UNARY(lgamma, real_1),
    UNARY(expm1, real_1),
    UNARY(log1p, real_1),
    UNARY(asinh, real_1),
    UNARY(acosh, real_1),
    UNARY(atanh, real_1),
    UNARY(cbrt, real_1),
    BINARY(hypot, real_2, PyUFunc_Zero),
    BINARY(nextafter, real_2, PyUFunc_None),
    BINARY(nexttoward, real_2, PyUFunc_None),
    UNARY(round, rounding_1),
    UNARY(trunc, rounding_1),
    {.name = "lround", .doc = KESTLE_DOC_lround, .kind = long_1, .fl = orv_kestle_lroundl, .result_type = NPY_LONG,
     .identity = PyUFunc_None},
    {.name = "llround", .doc = KESTLE_DOC_llround, .kind = llong_1, .fq = orv_kestle_llroundl,
     .result_type = NPY_LONGLONG, .identity = PyUFunc_None},
    BINARY(fmax, select_2, PyUFunc_ReorderableNone),
    BINARY(fmin, select_2, PyUFunc_ReorderableNone),
    BINARY(copysign, select_2, PyUFunc_None),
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
    int nin = 1;
    switch (e->kind) {
      case real_1:
      case rounding_1: e->loops[0] = loop_real_1; break;
      case real_2:
      case select_2: e->loops[0] = loop_real_2; nin = 2; break;
      case long_1: e->loops[0] = loop_long_1; break;
      case llong_1: e->loops[0] = loop_llong_1; break;
      case classify_1: e->loops[0] = e->classify_loop; break;
    }
    e->data[0] = e;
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
