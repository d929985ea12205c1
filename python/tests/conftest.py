"""Shared pieces of the tests: the library's shared object through ctypes (the
reference the ufuncs are compared with), long double encodings, and the
argument sets: special values, branch limits, tests/data and random
encodings.

The shared object is ORV_KESTLE_LIBRARY if set, else build/release's (the
release preset's, which scripts/test builds), else the newest one of another
build without a sanitizer. It is built from the same sources as the module's
archive."""
import ctypes
import glob
import os
import re
from pathlib import Path

import numpy as np
import pytest

PROJECT = Path(__file__).resolve().parents[2]
SEED = 20261221

# numpy's floating-point status bits, as np.errstate(all="call") hands them
# to the callback.
DIVIDE, OVERFLOW, UNDERFLOW, INVALID = 1, 2, 4, 8



def package_table():
    """The rows of python/ext/functions.def, the package's one list of its
    functions: [(kind, stem, [fields])], kind REAL, SELECT, INTEGER or
    CLASSIFY."""
    text = (PROJECT / "python" / "ext" / "functions.def").read_text(encoding="utf-8")
    return [(kind, stem, [f.strip() for f in rest.split(",")] if rest else [])
            for kind, stem, rest in re.findall(r"^KESTLE_PY_([A-Z]+)\((\w+)(?:, (.*))?\)$", text, re.M)]


TABLE = package_table()
C_TYPES = {"long": ctypes.c_long, "long long": ctypes.c_longlong, "int": ctypes.c_int, "bool": ctypes.c_bool}
UNARY_REAL = [stem for kind, stem, f in TABLE if kind == "REAL" and f[0] == "1"]
ROUNDING = {stem for kind, stem, f in TABLE if kind == "INTEGER" or (kind == "REAL" and f[1] == "args_rounding")}
INTEGER = {stem: C_TYPES[f[0]] for kind, stem, f in TABLE if kind == "INTEGER"}
BINARY = [stem for kind, stem, f in TABLE if kind == "SELECT" or (kind == "REAL" and f[0] == "2")]
# copysign, fmax and fmin: they select or re-sign their arguments, and have
# float32 and float64 loops of their own, as the classification functions.
SELECTING = {stem for kind, stem, f in TABLE if kind == "SELECT"}
CLASSIFY = {stem: ("i" if f[0] == "int" else "b", C_TYPES[f[0]]) for kind, stem, f in TABLE if kind == "CLASSIFY"}
UNARY = UNARY_REAL + list(INTEGER) + list(CLASSIFY)
ALL = [stem for _, stem, _ in TABLE]
assert sorted(ALL) == sorted(UNARY + BINARY), "a row of functions.def that the tests do not know"


class _LongDouble(ctypes.c_longdouble):
    """A c_longdouble result that ctypes hands back as it is, not as a Python
    float (which would round it to a double)."""


def mangled(name):
    result = "i" if name == "fpclassify" else "b"
    return f"_ZN10orv_kestle4math3tr1{len(name)}{name}IeEE{result}T_"


def library_path():
    given = os.environ.get("ORV_KESTLE_LIBRARY")
    if given:
        return given
    # The release build's, else the newest other build's that has no
    # sanitizer (whose run-time this interpreter has not loaded).
    found = glob.glob(str(PROJECT / "build" / "release" / "liborv_kestle_math_c99l.so.*"))
    if not found:
        found = [p for p in glob.glob(str(PROJECT / "build" / "*" / "liborv_kestle_math_c99l.so.*"))
                 if not re.search(r"/build/(debug-asan|tsan)/", p)]
    return max(found, key=os.path.getmtime) if found else None


class Library:
    """The shared object's functions, called element by element; each call
    returns (result as 16 bytes or an integer, errno)."""

    def __init__(self, path):
        self.path = path
        self.dll = ctypes.CDLL(path, use_errno=True)
        self.functions = {}
        for name in ALL:
            if name in CLASSIFY:
                f = getattr(self.dll, mangled(name))
                f.restype = CLASSIFY[name][1]
            else:
                f = getattr(self.dll, f"orv_kestle_{name}l")
                f.restype = INTEGER.get(name, _LongDouble)
            f.argtypes = [ctypes.c_longdouble] * (2 if name in BINARY else 1)
            self.functions[name] = f

    def call(self, name, *raw):
        args = [ctypes.c_longdouble.from_buffer_copy(r) for r in raw]
        ctypes.set_errno(0)
        r = self.functions[name](*args)
        e = ctypes.get_errno()
        if isinstance(r, _LongDouble):
            r = bytes(r)[:10]
        return r, e


@pytest.fixture(scope="session")
def library():
    path = library_path()
    if not path:
        pytest.fail("no liborv_kestle_math_c99l.so.* under build/: build the library (cmake --preset release && "
                    "cmake --build --preset release) or set ORV_KESTLE_LIBRARY")
    return Library(path)


def encode(significand, sign_exponent):
    """Long doubles from arrays of their 64-bit significands and 16-bit sign
    and exponent fields."""
    significand = np.asarray(significand, dtype=np.uint64)
    sign_exponent = np.asarray(sign_exponent, dtype=np.uint16)
    raw = np.zeros((significand.size, 16), dtype=np.uint8)
    raw[:, :8] = significand.reshape(-1, 1).view(np.uint8)
    raw[:, 8:10] = sign_exponent.reshape(-1, 1).view(np.uint8)
    return raw.reshape(-1).view(np.longdouble)


def raw_bytes(a):
    """The 10 significant bytes of each long double, as rows of a uint8 array."""
    a = np.ascontiguousarray(a, dtype=np.longdouble).reshape(-1)
    return a.view(np.uint8).reshape(-1, 16)[:, :10]


def same_bits(a, b):
    return np.array_equal(raw_bytes(a), raw_bytes(b))


def ld(text):
    """A long double from its decimal or %La hexadecimal text (strtold)."""
    return np.longdouble(text)


def special_values():
    """Zeros, the extremes, infinities, NaNs of both kinds with payloads, and
    the x87's rejected encodings, each with both signs."""
    top = 1 << 63
    encodings = [
        (0, 0), (1, 0), (top - 1, 0), (top, 0),  # zero, smallest and largest denormal, a pseudo-denormal
        (top, 1), (top | (top - 1), 0x7ffe),  # smallest normal, largest finite
        (top, 0x7fff),  # infinity
        (top | (1 << 62), 0x7fff), (top | (1 << 62) | 0x1234, 0x7fff),  # quiet NaNs
        (top | 1, 0x7fff), (top | (1 << 61) | 5, 0x7fff),  # signalling NaNs
        (0, 0x7fff), (1 << 62, 0x7fff), (1, 0x7fff),  # pseudo-infinity, pseudo-NaNs
        (1 << 62, 0x3fff), (0, 0x3fff), (12345, 1),  # unnormals
    ]
    sig = [s for s, e in encodings] * 2
    se = [e for s, e in encodings] + [e | 0x8000 for s, e in encodings]
    values = list(encode(sig, se))
    for text in ["1", "0.5", "1.5", "2", "2.5", "3", "10", "20", "-1", "-2", "-3", "-20", "-0.5", "-1.5", "-2.5",
                 "0x1p63", "0x1p64", "-0x1p63", "0xf.fffffffffffffffp+59", "0x8.000000000000001p-3",
                 "0xf.fffffffffffffffp-4", "9223372036854775807.5", "-9223372036854775808.5",
                 "-9223372036854775808", "9223372036854775806.5", "1755.5", "1756", "-1754.5", "-1760.5",
                 "106.5", "106.54", "106.77", "110", "11356.5234", "11357", "-11356", "1e4928", "-2000.5",
                 "3.5", "6.4", "-6.4", "1e-10", "0x1p-16384", "0x1p-16383", "-0x1p-16445", "0x1p16383"]:
        values += [ld(text), -ld(text)]
    return np.array(values, dtype=np.longdouble)


def branch_limits():
    """Every long double literal of support/catalogue.hpp (the regimes' bounds),
    of the format's limits in include/math/fp_bits.hpp that the catalogue's
    limits take, and of erf's limit keys (the check of their values in
    include/math/erf.hpp, where the float 6.4f is the cut-off), with their
    neighbours, both signs."""
    text = (PROJECT / "support" / "catalogue.hpp").read_text(encoding="utf-8")
    text += (PROJECT / "include" / "math" / "fp_bits.hpp").read_text(encoding="utf-8")
    erf = (PROJECT / "include" / "math" / "erf.hpp").read_text(encoding="utf-8")
    erf_check = re.search(r"static_assert\(fp::value_of\(erf_limits::.*?\"erf limit keys\"\)", erf, re.S)
    assert erf_check, "erf.hpp's check of its limit keys"
    text += erf_check.group(0)
    literals = set(re.findall(r"(?<![\w.])(0x[0-9a-fA-F.]+p[-+]?\d+|\d+\.\d*(?:e[-+]?\d+)?|\d+e[-+]?\d+)L\b", text))
    # erf's cut-off is the float 6.4f: its long double value, not 6.4L.
    literals |= {float(np.float32(t)).hex() for t in re.findall(r"(?<![\w.])(\d+\.\d*)f\b", erf_check.group(0))}
    values = np.array(sorted({ld(t) for t in literals}), dtype=np.longdouble)
    with np.errstate(all="ignore"):
        values = np.concatenate([values, np.nextafter(values, np.longdouble(np.inf)),
                                 np.nextafter(values, np.longdouble(-np.inf))])
    return np.concatenate([values, -values])


def regression_values(stem):
    path = PROJECT / "tests" / "data" / f"{stem}.txt"
    if not path.exists():
        return np.array([], dtype=np.longdouble)
    out = []
    for line in path.read_text(encoding="utf-8").splitlines():
        line = line.split("#", 1)[0].strip()
        if line:
            out.append(ld(line))
    return np.array(out, dtype=np.longdouble)


def random_encodings(n, seed):
    """n encodings from a seeded generator: every 16-bit sign and exponent
    field is possible, with extra weight on the exponents of everyday values,
    of the denormals and of the top, and an integer bit clear (a rejected
    encoding or a pseudo-denormal) one time in eight."""
    g = np.random.default_rng(seed)
    significand = g.integers(0, 1 << 64, size=n, dtype=np.uint64, endpoint=False)
    integer_bit = g.random(n) >= 0.125
    significand = np.where(integer_bit, significand | np.uint64(1 << 63), significand & np.uint64((1 << 63) - 1))
    kind = g.random(n)
    exponent = np.where(kind < 0.5, 0x3fff + g.integers(-70, 70, size=n),
                        np.where(kind < 0.7, g.choice([0, 1, 2, 0x7ffd, 0x7ffe, 0x7fff], size=n),
                                 g.integers(0, 0x8000, size=n)))
    sign = g.integers(0, 2, size=n) << 15
    return encode(significand, (exponent | sign).astype(np.uint16))


def unary_arguments(name):
    stem = {"round": None, "trunc": None}.get(name, name)
    parts = [special_values(), branch_limits(), random_encodings(3000, SEED + sum(map(ord, name)))]
    if stem:
        parts.append(regression_values(stem))
    return np.concatenate(parts)


def binary_arguments(name):
    s = special_values()
    x, y = np.meshgrid(s, s, indexing="ij")
    xs, ys = [x.reshape(-1)], [y.reshape(-1)]
    pairs = regression_values(name)
    if pairs.size:
        xs.append(pairs[0::2][: pairs.size // 2])
        ys.append(pairs[1::2][: pairs.size // 2])
    limits = branch_limits()
    xs += [limits, limits, limits[::-1]]
    ys += [limits, np.roll(limits, 1), limits]
    seed = SEED + sum(map(ord, name))
    xs.append(random_encodings(3000, seed))
    ys.append(random_encodings(3000, seed + 1))
    return np.concatenate(xs), np.concatenate(ys)


class StatusRecorder:
    """np.errstate(all="call") callback: the status bits of the last call."""

    def __init__(self):
        self.flags = 0

    def __call__(self, kind, flags):
        self.flags |= flags


def statuses_of(ufunc, *args):
    """The status bits numpy reports for one ufunc call."""
    recorder = StatusRecorder()
    with np.errstate(all="call", call=recorder):
        result = ufunc(*args)
    return result, recorder.flags
