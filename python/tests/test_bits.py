"""Every ufunc against the shared object called through ctypes, element by
element: the same result bits, and numpy's status for each element exactly
what the library's errno report maps to.

Arguments: the special values (NaNs of both kinds with payloads, the x87's
rejected encodings), the catalogue's branch limits and their neighbours,
tests/data/<function>.txt, and seeded random encodings of every kind."""
import errno

import numpy as np
import pytest

import orv_kestle_math as k
from conftest import (ALL, BINARY, CLASSIFY, INTEGER, INVALID, OVERFLOW, ROUNDING, SELECTING, UNDERFLOW,
                      binary_arguments, raw_bytes, statuses_of, unary_arguments)


def is_infinite(raw10):
    return raw10[8:10] in (b"\xff\x7f", b"\xff\xff") and raw10[:8] == b"\x00" * 7 + b"\x80"


def signalling_or_rejected(raw16):
    significand = int.from_bytes(raw16[:8], "little")
    exponent = int.from_bytes(raw16[8:10], "little") & 0x7FFF
    if exponent == 0:
        return False
    if not significand >> 63:
        return True  # an unnormal, pseudo-infinity or pseudo-NaN
    return exponent == 0x7FFF and not (significand >> 62) & 1 and (significand & ((1 << 62) - 1)) != 0


def mapped_status(name, raws, result, err):
    """The status the library's report of one element maps to."""
    status = 0
    if err == errno.EDOM:
        status |= INVALID
    elif err == errno.ERANGE:
        if name in ROUNDING:
            status |= INVALID
        elif is_infinite(result):
            status |= OVERFLOW
        else:
            status |= UNDERFLOW
    if name not in SELECTING and name not in CLASSIFY and any(signalling_or_rejected(r) for r in raws):
        status |= INVALID
    return status


def arguments(name):
    return binary_arguments(name) if name in BINARY else (unary_arguments(name),)


@pytest.mark.parametrize("name", ALL)
def test_bit_for_bit_and_status(library, name):
    ufunc = getattr(k, name)
    args = arguments(name)
    rows = [a.view(np.uint8).reshape(-1, 16) for a in args]
    n = args[0].size
    expected, errnos = [], []
    for i in range(n):
        r, e = library.call(name, *(bytes(row[i]) for row in rows))
        expected.append(r)
        errnos.append(e)
    assert set(errnos) <= {0, errno.EDOM, errno.ERANGE}

    with np.errstate(all="ignore"):
        ours = ufunc(*args)
    if name in CLASSIFY or name in INTEGER:
        dtype = {"fpclassify": np.intc, "lround": np.int_, "llround": np.longlong}.get(name, np.bool_)
        assert ours.dtype == dtype
        mismatches = [i for i in range(n) if ours[i] != expected[i]]
    else:
        assert ours.dtype == np.longdouble
        got = raw_bytes(ours)
        mismatches = [i for i in range(n) if got[i].tobytes() != expected[i]]
    assert not mismatches, [(tuple(bytes(row[i]).hex() for row in rows), expected[i]) for i in mismatches[:5]]

    # The status of every element: those mapping to none in one call, each
    # of the others in a call of its own.
    status = [mapped_status(name, [bytes(row[i]) for row in rows],
                            expected[i] if isinstance(expected[i], bytes) else b"", errnos[i]) for i in range(n)]
    quiet = [i for i in range(n) if status[i] == 0]
    _, flags = statuses_of(ufunc, *(a[quiet] for a in args))
    assert flags == 0
    reporting = [i for i in range(n) if status[i]]
    wrong = []
    for i in reporting:
        _, flags = statuses_of(ufunc, *(a[i : i + 1] for a in args))
        if flags != status[i]:
            wrong.append((tuple(bytes(row[i]).hex() for row in rows), errnos[i], status[i], flags))
    assert not wrong, wrong[:5]
    if name not in CLASSIFY and name not in SELECTING:
        assert reporting, "the arguments reach no report"
