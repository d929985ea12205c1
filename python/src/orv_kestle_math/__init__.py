"""liborv_kestle_math_c99l as numpy ufuncs for the x87 80-bit long double.

Every function of the library is a ufunc of the same name (erf, erfc,
tgamma, lgamma, ...; orv_kestle_math._core.functions lists them all) with a
loop over np.longdouble. copysign, fmax, fmin and the classification
functions also have float32 and float64 loops, taken when every argument has
that dtype; other arguments are converted to long double. Broadcasting,
out=, where=, scalars and dask arrays work as for numpy's own ufuncs.
`from orv_kestle_math import *` leaves out round, which would shadow
Python's builtin. The library's errno reports become numpy's
floating-point status, governed by np.errstate:

    >>> import numpy as np, orv_kestle_math as k
    >>> with np.errstate(invalid="raise"):
    ...     k.acosh(np.longdouble("0.5"))
    Traceback (most recent call last):
    FloatingPointError: invalid value encountered in acosh

FP_NAN, FP_INFINITE, FP_ZERO, FP_SUBNORMAL and FP_NORMAL are fpclassify's
results. __version__ is the release of the library the module holds.
"""
import builtins as _builtins

from . import _core
from ._core import library_version

# The ufuncs, one per row of the module's table (python/ext/functions.def).
globals().update((_name, getattr(_core, _name)) for _name in _core.functions)

__version__ = library_version

# The platform's codes, which the library's fpclassify returns.
FP_NAN = 0
FP_INFINITE = 1
FP_ZERO = 2
FP_SUBNORMAL = 3
FP_NORMAL = 4

# A star import must not shadow Python's builtins (round), as numpy keeps
# round, abs, min and max out of its own __all__: such a ufunc is imported by
# name (from orv_kestle_math import round) or used as k.round.
__all__ = [_name for _name in _core.functions if not hasattr(_builtins, _name)] + [
    "FP_NAN",
    "FP_INFINITE",
    "FP_ZERO",
    "FP_SUBNORMAL",
    "FP_NORMAL",
]
