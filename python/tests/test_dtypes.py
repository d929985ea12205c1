"""copysign, fmax, fmin and the classification ufuncs on float32 and float64:
loops of their own that read the encodings, so a signalling NaN is neither
quieted nor reported, with the long double function's answer for the widened
value; every other combination of dtypes reaches the long double loop."""
import numpy as np
import pytest

import orv_kestle_math as k
from conftest import CLASSIFY, SELECTING, same_bits, statuses_of

# The values of a row by name, as the encodings of each dtype.
BITS = {
    np.float64: {"zero": 0, "den": 1, "one": 0x3FF0000000000000, "two": 0x4000000000000000,
                 "max": 0x7FEFFFFFFFFFFFFF, "inf": 0x7FF0000000000000, "qnan": 0x7FF8000000000002,
                 "snan": 0x7FF4000000000001},
    np.float32: {"zero": 0, "den": 1, "one": 0x3F800000, "two": 0x40000000, "max": 0x7F7FFFFF,
                 "inf": 0x7F800000, "qnan": 0x7FC00002, "snan": 0x7FA00001},
}
UINT = {np.float64: np.uint64, np.float32: np.uint32}


def bits_of(name, dtype):
    """The encoding of a value named as in BITS, "-" for the sign bit set."""
    sign = name.startswith("-")
    b = BITS[dtype][name.lstrip("-")]
    return b | (1 << (np.dtype(dtype).itemsize * 8 - 1)) if sign else b


def array_of(name, dtype):
    return np.array([bits_of(name, dtype)], dtype=UINT[dtype]).view(dtype)


# (function, arguments, expected): the expected result is a value's name for
# copysign, fmax and fmin (the bits of that argument, or of x re-signed),
# the class or truth value for the others. Each row runs in float32 and
# float64.
ROWS = [
    # fmax: a NaN gives the other argument, two NaNs the second, equal
    # arguments the first (the signs of zeros), a signalling NaN as it is.
    ("fmax", ("snan", "one"), "one"),
    ("fmax", ("-one", "snan"), "-one"),
    ("fmax", ("snan", "qnan"), "qnan"),
    ("fmax", ("qnan", "-snan"), "-snan"),
    ("fmax", ("zero", "-zero"), "zero"),
    ("fmax", ("-zero", "zero"), "-zero"),
    ("fmax", ("-den", "-zero"), "-zero"),
    ("fmax", ("den", "zero"), "den"),
    ("fmax", ("-inf", "-max"), "-max"),
    ("fmax", ("-one", "-two"), "-one"),
    ("fmin", ("snan", "-one"), "-one"),
    ("fmin", ("one", "snan"), "one"),
    ("fmin", ("qnan", "snan"), "snan"),
    ("fmin", ("-zero", "zero"), "-zero"),
    ("fmin", ("zero", "-zero"), "zero"),
    ("fmin", ("-den", "-zero"), "-den"),
    ("fmin", ("inf", "max"), "max"),
    ("fmin", ("-one", "-two"), "-two"),
    # copysign: x's bits with y's sign bit, NaNs of either kind included.
    ("copysign", ("snan", "-one"), "-snan"),
    ("copysign", ("-snan", "zero"), "snan"),
    ("copysign", ("one", "-snan"), "-one"),
    ("copysign", ("-zero", "qnan"), "zero"),
    ("copysign", ("inf", "-zero"), "-inf"),
    ("copysign", ("-den", "-two"), "-den"),
    # The classes of the widened value: a denormal float32 or float64 is a
    # normal long double.
    ("fpclassify", ("snan",), k.FP_NAN),
    ("fpclassify", ("-inf",), k.FP_INFINITE),
    ("fpclassify", ("-zero",), k.FP_ZERO),
    ("fpclassify", ("den",), k.FP_NORMAL),
    ("fpclassify", ("-max",), k.FP_NORMAL),
    ("isnan", ("snan",), True),
    ("isnan", ("-qnan",), True),
    ("isnan", ("inf",), False),
    ("isnan", ("max",), False),
    ("isinf", ("-inf",), True),
    ("isinf", ("snan",), False),
    ("isinf", ("max",), False),
    ("isfinite", ("-max",), True),
    ("isfinite", ("den",), True),
    ("isfinite", ("inf",), False),
    ("isfinite", ("-snan",), False),
    ("isnormal", ("den",), True),
    ("isnormal", ("-one",), True),
    ("isnormal", ("-zero",), False),
    ("isnormal", ("inf",), False),
    ("isnormal", ("snan",), False),
    ("signbit", ("-zero",), True),
    ("signbit", ("-snan",), True),
    ("signbit", ("snan",), False),
    ("signbit", ("-den",), True),
    ("signbit", ("zero",), False),
]


@pytest.mark.parametrize("dtype", [np.float32, np.float64], ids=["float32", "float64"])
@pytest.mark.parametrize("name, arguments, expected", ROWS,
                         ids=[f"{r[0]}({','.join(r[1])})" for r in ROWS])
def test_float32_and_float64_loops(name, arguments, expected, dtype):
    ufunc = getattr(k, name)
    args = [array_of(a, dtype) for a in arguments]
    with np.errstate(all="raise"):  # nothing to report: a status would raise
        got = ufunc(*args)
    _, flags = statuses_of(ufunc, *args)
    assert flags == 0
    if name in SELECTING:
        assert got.dtype == dtype
        assert got.view(UINT[dtype])[0] == bits_of(expected, dtype)
    else:
        assert got.dtype == (np.intc if name == "fpclassify" else np.bool_)
        assert got[0] == expected
    # The long double function's answer for the widened arguments (numpy's
    # cast quiets a signalling NaN: compare NaN-ness and the sign there).
    with np.errstate(all="ignore"):
        widened = [a.astype(np.longdouble) for a in args]
        reference = ufunc(*widened)
        if name in SELECTING:
            if np.isnan(got[0]):
                assert np.isnan(reference[0]) and np.signbit(reference[0]) == np.signbit(got[0])
            else:
                assert same_bits(reference, got.astype(np.longdouble))
        else:
            assert reference[0] == got[0]


def random_encodings_of(dtype, n, seed):
    """Pairs of n seeded encodings of every kind: zeros, denormals, normals,
    infinities, quiet and signalling NaNs, with both signs; one pair in five
    the same value or its negation (the rule for equal arguments)."""
    g = np.random.default_rng(seed)
    u = UINT[dtype]
    fraction_bits = np.finfo(dtype).nmant
    top = (np.dtype(dtype).itemsize * 8 - 1)
    top_exponent = (1 << (top - fraction_bits)) - 1
    quiet = 1 << (fraction_bits - 1)

    def one():
        kind = g.random(n)
        exponent = np.where(kind < 0.3, g.choice([0, top_exponent], n),
                            np.where(kind < 0.4, g.choice([1, top_exponent - 1], n),
                                     g.integers(0, top_exponent + 1, n)))
        fraction = g.integers(0, 1 << fraction_bits, n, dtype=np.uint64)
        fraction = np.where(g.random(n) < 0.25, g.choice([0, 1, quiet, quiet - 1, quiet + 1], n), fraction)
        sign = g.integers(0, 2, n).astype(np.uint64) << np.uint64(top)
        return (sign | (exponent.astype(np.uint64) << np.uint64(fraction_bits)) | fraction.astype(np.uint64)).astype(u)

    x, y = one(), one()
    same = g.random(n) < 0.2
    y = np.where(same, x ^ (g.integers(0, 2, n).astype(u) << u(top)), y).astype(u)
    return x.view(dtype), y.view(dtype)


@pytest.mark.parametrize("dtype", [np.float32, np.float64], ids=["float32", "float64"])
@pytest.mark.parametrize("name", sorted(SELECTING | set(CLASSIFY)))
def test_random_encodings_as_the_widened_values(name, dtype):
    """The answer of the widened values, signalling NaNs come back as they
    are, and no status, on encodings of every kind."""
    ufunc = getattr(k, name)
    args = random_encodings_of(dtype, 5000, 31)[: ufunc.nin]
    assert np.isnan(args[0]).sum() > 500 and (args[0].view(UINT[dtype]) << UINT[dtype](1) == 0).sum() > 20
    _, flags = statuses_of(ufunc, *args)
    assert flags == 0
    got = ufunc(*args)
    with np.errstate(all="ignore"):
        reference = ufunc(*[a.astype(np.longdouble) for a in args])
    if name not in SELECTING:
        assert np.array_equal(got, reference)
        return
    assert got.dtype == dtype
    nan = np.isnan(got)
    assert np.array_equal(nan, np.isnan(reference))
    assert np.array_equal(np.signbit(got), np.signbit(reference))
    assert same_bits(got[~nan].astype(np.longdouble), reference[~nan])
    # A NaN result is an argument as it is (copysign: x with y's sign bit).
    u = [a.view(UINT[dtype]) for a in args]
    width = np.dtype(dtype).itemsize * 8
    sign = UINT[dtype](1 << (width - 1))
    if name == "copysign":
        expected = (u[0] & ~sign) | (u[1] & sign)
        assert np.array_equal(got.view(UINT[dtype]), expected)
    else:
        r = got.view(UINT[dtype])[nan]
        assert np.all((r == u[0][nan]) | (r == u[1][nan]))
        # which one: y when x is a NaN, else x (y is then the NaN)
        assert np.array_equal(r, np.where(np.isnan(args[0][nan]), u[1][nan], u[0][nan]))


# Which loop the arguments' dtypes reach: float32 or float64 only when every
# argument has that dtype (a Python float is a float64); anything else is
# cast to long double, as for the other ufuncs.
DISPATCH = [
    ((np.float32, np.float32), np.float32),
    ((np.float64, np.float64), np.float64),
    ((np.longdouble, np.longdouble), np.longdouble),
    ((np.float32, np.float64), np.longdouble),
    ((np.float16, np.float16), np.longdouble),
    ((np.int8, np.int8), np.longdouble),
    ((np.int64, np.int64), np.longdouble),
    ((np.bool_, np.float64), np.longdouble),
]


@pytest.mark.parametrize("dtypes, loop", DISPATCH, ids=[f"{np.dtype(a).name},{np.dtype(b).name}"
                                                         for (a, b), _ in DISPATCH])
def test_the_loop_of_each_dtype(dtypes, loop):
    args = [np.array([3, 1], dtype=d) for d in dtypes]
    for name in SELECTING:
        assert getattr(k, name)(*args).dtype == loop
    assert k.fmax(np.array([2.0]), -1.0).dtype == np.float64
    assert k.copysign(np.array([2.0], dtype=np.float32), -1.0).dtype == np.longdouble


def test_integers_keep_every_bit():
    big = np.array([2**62 + 1, -(2**62) - 1], dtype=np.int64)  # not a float64
    assert k.fmax(big, np.int64(0))[0] == np.longdouble(2**62 + 1)
    assert k.copysign(big, big[::-1])[0] == -np.longdouble(2**62 + 1)


def test_loops_of_the_classification_and_sign_functions():
    for name in SELECTING:
        assert getattr(k, name).types == ["ff->f", "dd->d", "gg->g"]
    for name, (code, _) in CLASSIFY.items():
        result = "i" if code == "i" else "?"
        assert getattr(k, name).types == [f"f->{result}", f"d->{result}", f"g->{result}"]


def test_float64_signalling_nan_as_numpy_isnan():
    s64 = array_of("snan", np.float64)
    with np.errstate(invalid="raise"):
        assert np.isnan(s64)[0] and k.isnan(s64)[0] and k.isnan(s64[0])
