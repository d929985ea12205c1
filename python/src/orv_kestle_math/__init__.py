"""liborv_kestle_math_c99l as numpy ufuncs for the x87 80-bit long double.

Every function of the library is a ufunc of the same name with one loop over
np.longdouble: erf, erfc, tgamma, lgamma, expm1, log1p, asinh, acosh, atanh,
cbrt, hypot, nextafter, nexttoward, round, trunc, lround, llround, fmax,
fmin, copysign, and the classification functions fpclassify, isnan, isinf,
isfinite, isnormal and signbit. float64, float32 and integer arguments are
converted to long double; broadcasting, out=, where=, scalars and dask arrays
work as for numpy's own ufuncs. The library's errno reports become numpy's
floating-point status, governed by np.errstate:

    >>> import numpy as np, orv_kestle_math as k
    >>> with np.errstate(invalid="raise"):
    ...     k.acosh(np.longdouble("0.5"))
    Traceback (most recent call last):
    FloatingPointError: invalid value encountered in acosh

FP_NAN, FP_INFINITE, FP_ZERO, FP_SUBNORMAL and FP_NORMAL are fpclassify's
results. __version__ is the release of the library the module holds.
"""
from ._core import (
    acosh,
    asinh,
    atanh,
    cbrt,
    copysign,
    erf,
    erfc,
    expm1,
    fmax,
    fmin,
    fpclassify,
    hypot,
    isfinite,
    isinf,
    isnan,
    isnormal,
    lgamma,
    library_version,
    llround,
    log1p,
    lround,
    nextafter,
    nexttoward,
    round,
    signbit,
    tgamma,
    trunc,
)

__version__ = library_version

# The platform's codes, which the library's fpclassify returns.
FP_NAN = 0
FP_INFINITE = 1
FP_ZERO = 2
FP_SUBNORMAL = 3
FP_NORMAL = 4

__all__ = [
    "acosh",
    "asinh",
    "atanh",
    "cbrt",
    "copysign",
    "erf",
    "erfc",
    "expm1",
    "fmax",
    "fmin",
    "fpclassify",
    "hypot",
    "isfinite",
    "isinf",
    "isnan",
    "isnormal",
    "lgamma",
    "llround",
    "log1p",
    "lround",
    "nextafter",
    "nexttoward",
    "round",
    "signbit",
    "tgamma",
    "trunc",
    "FP_NAN",
    "FP_INFINITE",
    "FP_ZERO",
    "FP_SUBNORMAL",
    "FP_NORMAL",
]
