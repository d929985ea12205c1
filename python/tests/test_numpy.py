"""The ufuncs as numpy users meet them: casting, broadcasting, out=, where=,
scalars, 0-d, non-contiguous and empty arrays beside numpy's own ufuncs of
the same functions; np.errstate; errno, the GIL, the version, the
docstrings and the module's exported symbols."""
import ast
import builtins
import ctypes
import importlib.metadata
import os
import re
import subprocess
import threading
import time
import warnings

import numpy as np
import pytest

import orv_kestle_math as k
from conftest import (ALL, BINARY, INVALID, OVERFLOW, PROJECT, SELECTING, UNARY_REAL, UNDERFLOW, ld, same_bits,
                      statuses_of)

# Ours beside numpy's function of the same meaning, with the largest
# difference in ulps that the two accuracies allow (docs/accuracy.md: ours
# and the platform's maxima added up; 0: both exact).
PEERS = [
    (k.expm1, np.expm1, 5), (k.log1p, np.log1p, 5), (k.asinh, np.arcsinh, 7), (k.acosh, np.arccosh, 6),
    (k.atanh, np.arctanh, 6), (k.cbrt, np.cbrt, 5), (k.trunc, np.trunc, 0),
]
BINARY_PEERS = [(k.hypot, np.hypot, 3), (k.nextafter, np.nextafter, 0), (k.fmax, np.fmax, 0),
                (k.fmin, np.fmin, 0), (k.copysign, np.copysign, 0)]
CLASSIFY_PEERS = [(k.isnan, np.isnan), (k.isinf, np.isinf), (k.isfinite, np.isfinite), (k.signbit, np.signbit)]


def ulps_apart(a, b):
    a, b = np.broadcast_arrays(np.asarray(a, np.longdouble), np.asarray(b, np.longdouble))
    scale = np.spacing(np.maximum(abs(a), abs(b)))
    with np.errstate(all="ignore"):
        return np.where(a == b, 0, abs(a - b) / scale)


@pytest.fixture
def ordinary():
    g = np.random.default_rng(5)
    return (g.uniform(1.0, 4.0, size=1000) * g.choice([0.01, 1, 10], size=1000)).astype(np.longdouble)


def test_the_ufuncs_are_the_tables():
    # One ufunc per row of python/ext/functions.def, in its order, and
    # nothing else; test_python_table.cpp holds the table to the catalogue.
    assert list(k._core.functions) == ALL
    assert sorted(n for n in dir(k._core) if isinstance(getattr(k._core, n), np.ufunc)) == sorted(ALL)
    loops = {name: getattr(k, name).types for name in ALL}
    for name in UNARY_REAL:
        assert loops[name] == ["g->g"], name
    for name in BINARY:
        assert loops[name] == (["ff->f", "dd->d", "gg->g"] if name in SELECTING else ["gg->g"]), name
    assert loops["lround"] == ["g->l"] and loops["llround"] == ["g->q"]
    assert loops["fpclassify"] == ["f->i", "d->i", "g->i"] and loops["isnan"] == ["f->?", "d->?", "g->?"]


def test_star_import_shadows_no_builtin():
    # numpy keeps round, abs, min and max out of its __all__ for the same
    # reason: round is ours by name only.
    assert set(k.__all__) == (set(ALL) - {"round"}) | {n for n in dir(k) if n.startswith("FP_")}
    assert not set(k.__all__) & set(dir(builtins))
    namespace = {}
    exec("from orv_kestle_math import *", namespace)
    assert namespace.keys() - {"__builtins__"} == set(k.__all__)
    from orv_kestle_math import round as ufunc_round

    assert ufunc_round is k.round and isinstance(ufunc_round, np.ufunc)


@pytest.mark.parametrize("ours, theirs, ulps", PEERS)
def test_unary_against_numpy(ours, theirs, ulps, ordinary):
    x = ordinary + (1 if ours is k.acosh else 0)
    if ours is k.atanh:
        x = x / 500
    a, b = ours(x), theirs(x)
    assert a.dtype == b.dtype == np.longdouble and a.shape == b.shape
    assert ulps_apart(a, b).max() <= ulps


@pytest.mark.parametrize("ours, theirs, ulps", BINARY_PEERS)
def test_binary_against_numpy_with_broadcasting(ours, theirs, ulps, ordinary):
    x = ordinary[:12].reshape(3, 1, 4)
    y = -ordinary[12:20].reshape(2, 4)
    a, b = ours(x, y), theirs(x, y)
    assert a.shape == b.shape == (3, 2, 4) and a.dtype == b.dtype == np.longdouble
    assert ulps_apart(a, b).max() <= ulps


@pytest.mark.parametrize("ours, theirs", CLASSIFY_PEERS)
def test_classification_against_numpy(ours, theirs):
    x = np.array([0.0, -0.0, 1.0, -np.inf, np.inf, np.nan, -np.nan, 1e-4940], dtype=np.longdouble)
    a, b = ours(x), theirs(x)
    assert a.dtype == b.dtype == np.bool_
    assert np.array_equal(a, b)


def test_fpclassify_codes():
    x = np.array([np.nan, -np.inf, -0.0, ld("0x1p-16445"), 3.0], dtype=np.longdouble)
    got = k.fpclassify(x)
    assert got.dtype == np.intc
    assert list(got) == [k.FP_NAN, k.FP_INFINITE, k.FP_ZERO, k.FP_SUBNORMAL, k.FP_NORMAL]
    assert list(k.isnormal(x)) == [False, False, False, False, True]


@pytest.mark.parametrize("value", [3, 3.0, np.float64(3), np.float32(3), np.int64(3), np.longdouble(3), True])
def test_scalars_give_long_double_scalars(value):
    r = k.erfc(value)
    assert type(r) is np.longdouble
    assert same_bits(r, k.erfc(np.longdouble(3 if value is not True else 1)))
    assert type(np.expm1(np.longdouble(3))) is type(k.expm1(value))


@pytest.mark.parametrize("dtype", [np.float64, np.float32, np.int8, np.int32, np.int64, np.uint64, np.bool_])
def test_safe_casting_of_the_arguments(dtype, ordinary):
    x = (ordinary * 10).astype(dtype)
    for f in (k.erf, k.lgamma, k.round):
        with np.errstate(invalid="ignore"):  # lgamma's poles among the integers
            got, direct = f(x), f(x.astype(np.longdouble))
        assert got.dtype == np.longdouble
        assert same_bits(got, direct)
    assert same_bits(k.hypot(x, 2), k.hypot(x.astype(np.longdouble), np.longdouble(2)))
    assert np.array_equal(k.lround(x), k.lround(x.astype(np.longdouble)))


def test_unsafe_arguments_are_refused_as_by_numpy():
    with pytest.raises(TypeError):
        k.erf(np.array([1 + 2j]))
    with pytest.raises(TypeError):
        np.cbrt(np.array([1 + 2j]))
    with pytest.raises(TypeError):
        k.erf(np.array(["1"]))


def test_zero_dimensional_arrays_and_empty_arrays(ordinary):
    zero_d = np.array(ordinary[0])
    for ours, theirs, _ in PEERS[:2]:
        a, b = ours(zero_d), theirs(zero_d)
        assert type(a) is type(b) is np.longdouble
        assert same_bits(a, ours(ordinary[:1])[0])
    for shape in [(0,), (3, 0), (0, 2, 5)]:
        e = np.empty(shape, dtype=np.longdouble)
        assert k.erf(e).shape == np.expm1(e).shape == shape and k.erf(e).dtype == np.longdouble
        assert k.hypot(e, 1.0).shape == np.hypot(e, 1.0).shape
        assert k.lround(e).dtype == np.int_ and k.isnan(e).dtype == np.bool_


def test_non_contiguous_arrays_give_the_contiguous_results(ordinary):
    x = ordinary.reshape(25, 40)
    for view in (x[::3], x.T, x[:, ::-2], x[5:20:4, 1::7]):
        assert not view.flags.c_contiguous
        assert same_bits(k.erfc(view), k.erfc(np.ascontiguousarray(view)))
        assert same_bits(k.nextafter(view, view.T[: view.shape[1], : view.shape[0]].T),
                         k.nextafter(np.ascontiguousarray(view),
                                     np.ascontiguousarray(view.T[: view.shape[1], : view.shape[0]].T)))
    # Cast and strided at once, in several of numpy's buffers.
    big = np.linspace(-5, 5, 50001)[::2]
    assert same_bits(k.erf(big), k.erf(big.astype(np.longdouble)))


def test_out_and_where(ordinary):
    out = np.full(ordinary.shape, -7.0, dtype=np.longdouble)
    r = k.tgamma(ordinary, out=out)
    assert r is out and same_bits(out, k.tgamma(ordinary))
    # out= of another float type takes the result by same_kind casting, as for numpy's ufuncs.
    out64 = np.empty(ordinary.shape)
    k.expm1(ordinary, out=out64)
    np_out64 = np.empty(ordinary.shape)
    np.expm1(ordinary, out=np_out64)
    assert np.array_equal(out64, k.expm1(ordinary).astype(np.float64)) and out64.dtype == np_out64.dtype
    with pytest.raises(TypeError):
        k.expm1(ordinary, out=np.empty(ordinary.shape, dtype=np.int64))
    mask = np.arange(ordinary.size) % 3 == 0
    out = np.full(ordinary.shape, -7.0, dtype=np.longdouble)
    k.erf(ordinary, out=out, where=mask)
    assert same_bits(out[mask], k.erf(ordinary[mask])) and np.all(out[~mask] == -7)
    # In place.
    y = ordinary.copy()
    k.cbrt(y, out=y)
    assert same_bits(y, k.cbrt(ordinary))


def test_reductions_and_accumulations_as_numpy(ordinary):
    assert same_bits(k.fmax.reduce(ordinary), np.fmax.reduce(ordinary))
    assert same_bits(k.fmin.reduce(ordinary.reshape(10, 100), axis=None), ordinary.min())
    assert k.hypot.identity == np.hypot.identity == 0
    acc = k.hypot.accumulate(ordinary[:10])
    assert acc.shape == (10,) and ulps_apart(acc[-1], np.hypot.reduce(ordinary[:10])) <= 4


# The mapping, one representative per report (test_bits checks every
# argument): argument text(s), expected status.
MAPPING = [
    (k.acosh, ["0.5"], INVALID),             # domain error
    (k.tgamma, ["-3"], INVALID),             # pole
    (k.lgamma, ["0"], INVALID),              # pole
    (k.tgamma, ["2000"], OVERFLOW),          # infinite result
    (k.log1p, ["-1"], OVERFLOW),             # -inf with ERANGE
    (k.nextafter, ["1.18973149535723176502e+4932", "inf"], OVERFLOW),
    (k.erfc, ["106.6"], UNDERFLOW),          # denormal result
    (k.tgamma, ["-2000.5"], UNDERFLOW),      # underflow to +0
    (k.expm1, ["0x1p-16440"], UNDERFLOW),    # denormal result
    (k.round, ["inf"], INVALID),             # rounding errors
    (k.trunc, ["nan"], INVALID),
    (k.lround, ["1e30"], INVALID),
    (k.llround, ["-inf"], INVALID),
    (k.nextafter, ["nan", "1"], INVALID),
    (k.cbrt, ["inf"], INVALID),
    (k.erfc, ["3"], 0),
    (k.erfc, ["200"], 0),                    # 0 without a report
    (k.hypot, ["0x1p-16440", "0x1p-16440"], 0),  # a denormal result, no report
    (k.fmax, ["nan", "1"], 0),
]


@pytest.mark.parametrize("f, texts, status", MAPPING, ids=[f"{m[0].__name__}({','.join(m[1])})" for m in MAPPING])
def test_report_mapping(f, texts, status):
    args = [np.array([ld(t)]) for t in texts]
    _, flags = statuses_of(f, *args)
    assert flags == status


def signalling_nan():
    raw = np.zeros(16, np.uint8)
    raw[:8] = np.frombuffer((0xA000000000000000).to_bytes(8, "little"), np.uint8)
    raw[8:10] = [0xFF, 0x7F]
    return raw.view(np.longdouble)


@pytest.mark.parametrize("f, status", [(k.expm1, INVALID), (k.tgamma, INVALID), (k.lgamma, INVALID),
                                       (k.erf, INVALID), (k.isnan, 0), (k.signbit, 0)])
def test_signalling_nan_as_numpy_reports_it(f, status):
    s = signalling_nan()
    _, flags = statuses_of(f, s)
    assert flags == status
    if status:
        # numpy's own computing ufuncs report it the same way.
        _, numpy_flags = statuses_of(np.expm1, s)
        assert numpy_flags == INVALID


def test_errstate_raise_warn_ignore():
    x = np.longdouble("0.5")
    with np.errstate(invalid="raise"):
        with pytest.raises(FloatingPointError, match="invalid value encountered in acosh"):
            k.acosh(x)
    with np.errstate(over="raise"):
        with pytest.raises(FloatingPointError, match="overflow encountered in tgamma"):
            k.tgamma(np.array([1.0, 2000.0], dtype=np.longdouble))
    with np.errstate(under="raise"):
        with pytest.raises(FloatingPointError, match="underflow encountered in erfc"):
            k.erfc(np.longdouble("106.6"))
    with np.errstate(invalid="warn"):
        with pytest.warns(RuntimeWarning, match="invalid value encountered in acosh"):
            assert np.isnan(k.acosh(x))
    with np.errstate(all="ignore"), warnings.catch_warnings():
        warnings.simplefilter("error")
        k.acosh(x)
    # The default: numpy's usual warning.
    with pytest.warns(RuntimeWarning):
        k.acosh(x)


def test_errno_of_the_caller_is_kept():
    libc = ctypes.CDLL(None)
    location = libc.__errno_location
    location.restype = ctypes.POINTER(ctypes.c_int)
    x = np.array([0.5, 2.0, 0.25] * 100, dtype=np.longdouble)
    with np.errstate(all="ignore"):
        for value in (0, 12345):
            location().contents.value = value
            k.acosh(x)  # two calls in every three report EDOM
            assert location().contents.value == value


def test_loops_run_without_the_gil():
    x = np.linspace(0.5, 30, 3_000_000, dtype=np.longdouble)
    count = [0]
    running = threading.Event()
    done = threading.Event()

    def spin():
        running.set()
        while not done.is_set():
            count[0] += 1

    t = threading.Thread(target=spin)
    t.start()
    running.wait()
    # The other thread's pace while this one sleeps.
    first = count[0]
    time.sleep(0.1)
    before = count[0]
    pace = (before - first) / 0.1
    start = time.perf_counter()
    k.erfc(x)
    elapsed = time.perf_counter() - start
    during = count[0] - before
    done.set()
    t.join()
    # A loop that held the GIL for its 0.1 s or more would let the other
    # thread run one switch interval (5 ms) at most; without it, the other
    # thread keeps a good part of its pace on another core.
    assert elapsed > 0.05
    assert during > 0.1 * pace * elapsed, (during, pace, elapsed)


def test_version_is_the_librarys(library):
    # The release the shared object was built as, from its file name (the
    # soname carries the whole version), against the module's and the
    # distribution's.
    built = re.search(r"liborv_kestle_math_c99l\.so\.(\d+\.\d+\.\d+)$", os.path.realpath(library.path)).group(1)
    assert k.__version__ == built
    assert importlib.metadata.version("orv-kestle-math") == built


def test_docstrings_state_domain_reports_and_accuracy():
    accuracy = (PROJECT / "docs" / "accuracy.md").read_text(encoding="utf-8")
    for name in ALL:
        doc = getattr(k, name).__doc__
        assert doc.startswith(name + "(") and "Domain:" in doc and "Reports:" in doc, name
        section = re.search(rf"^## {name}\n(.*?)(?=^## |\Z)", accuracy, re.S | re.M)
        if section:
            rows = re.findall(r"^\| ((?:[^|\\]|\\\|)+?) \| ([\d.e+]+) \|", section.group(1), re.M)
            assert rows, name
            for label, figure in rows:
                assert f"{label.replace(chr(92) + '|', '|')}: {figure}" in doc, (name, label)


def test_stubs_declare_exactly_the_package():
    stub = ast.parse((PROJECT / "python" / "src" / "orv_kestle_math" / "__init__.pyi").read_text())
    declared = {node.target.id: ast.unparse(node.annotation) for node in stub.body if isinstance(node, ast.AnnAssign)}
    ufuncs = {name for name, annotation in declared.items() if annotation == "Final[np.ufunc]"}
    assert ufuncs == set(ALL)
    assert set(declared) == set(ALL) | set(k.__all__) | {"__version__", "library_version", "__all__"}


def test_module_exports_only_its_init_function():
    out = subprocess.run(["nm", "-D", "--defined-only", k._core.__file__], check=True, capture_output=True,
                         text=True).stdout
    assert [line.split()[-1] for line in out.splitlines()] == ["PyInit__core"]
    undefined = subprocess.run(["nm", "-D", "--undefined-only", k._core.__file__], check=True, capture_output=True,
                               text=True).stdout
    assert "orv_kestle" not in undefined  # the library is inside, not looked up at load


class _UFunc(ctypes.Structure):
    """The head of numpy's public PyUFuncObject (numpy/ufuncobject.h)."""
    _fields_ = [("ob_refcnt", ctypes.c_ssize_t), ("ob_type", ctypes.c_void_p), ("nin", ctypes.c_int),
                ("nout", ctypes.c_int), ("nargs", ctypes.c_int), ("identity", ctypes.c_int),
                ("functions", ctypes.POINTER(ctypes.c_void_p)), ("data", ctypes.POINTER(ctypes.c_void_p)),
                ("ntypes", ctypes.c_int), ("reserved1", ctypes.c_int), ("name", ctypes.c_char_p),
                ("types", ctypes.POINTER(ctypes.c_char))]


_LOOP = ctypes.CFUNCTYPE(None, ctypes.POINTER(ctypes.c_void_p), ctypes.POINTER(ctypes.c_ssize_t),
                         ctypes.POINTER(ctypes.c_ssize_t), ctypes.c_void_p)


def long_double_loop(ufunc):
    u = _UFunc.from_address(id(ufunc))
    assert u.nargs == ufunc.nargs and u.ntypes == ufunc.ntypes  # the layout read is numpy's
    index = [t.startswith("g") for t in ufunc.types].index(True)
    return _LOOP(u.functions[index])


# glibc's fenv_t on x86-64: the x87 environment (status word at byte 4), then MXCSR at byte 28.
X87_STATUS, MXCSR = 4, 28
FLAGS = 0x3F  # the exception fields, the denormal-operand flag (bit 1) included


@pytest.mark.parametrize("name, texts", [("erf", ["0.5"]), ("fmax", ["0x0.000000000000001p-16385", "1"]),
                                         ("copysign", ["1", "-2"]), ("isnan", ["0x1p-16400"])])
@pytest.mark.parametrize("x87, sse", [(0, 0), (0x08 | 0x02, 0), (0, 0x10), (0x20, 0x21), (0x3F, 0x3F)])
def test_the_callers_flags_come_back_exactly(name, texts, x87, sse):
    """Each long double loop called directly, as numpy calls it, on elements
    that raise flags inside (inexact; the denormal-operand flag of a
    compared denormal) and report nothing: the x87 status word's and MXCSR's
    exception fields come back as the caller set them, each its own."""
    libm = ctypes.CDLL("libm.so.6")
    loop = long_double_loop(getattr(k, name))
    arrays = [np.array([ld(t)]) for t in texts]
    out = np.empty(1, dtype=getattr(k, name).types[-1][-1])
    pointers = (ctypes.c_void_p * 3)(*[a.ctypes.data for a in arrays], out.ctypes.data)
    n = (ctypes.c_ssize_t * 1)(1)
    steps = (ctypes.c_ssize_t * 3)(*[16] * len(arrays), out.itemsize)
    saved, env, after = (ctypes.create_string_buffer(32) for _ in range(3))
    libm.fegetenv(saved)
    ctypes.memmove(env, saved, 32)
    status = int.from_bytes(env.raw[X87_STATUS:X87_STATUS + 2], "little") & ~FLAGS | x87
    csr = int.from_bytes(env.raw[MXCSR:MXCSR + 4], "little") & ~FLAGS | sse
    ctypes.memmove(ctypes.addressof(env) + X87_STATUS, status.to_bytes(2, "little"), 2)
    ctypes.memmove(ctypes.addressof(env) + MXCSR, csr.to_bytes(4, "little"), 4)
    try:
        libm.fesetenv(env)
        loop(pointers, n, steps, None)
        libm.fegetenv(after)
    finally:
        libm.fesetenv(saved)
    assert int.from_bytes(after.raw[X87_STATUS:X87_STATUS + 2], "little") & FLAGS == x87
    assert int.from_bytes(after.raw[MXCSR:MXCSR + 4], "little") == csr
