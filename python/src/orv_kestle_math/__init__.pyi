"""Type stubs of orv_kestle_math: every function is a numpy ufunc with a loop over
np.longdouble (its types attribute lists its loops); copysign, fmax, fmin and the
classification functions also have float32 and float64 loops, other arguments are converted
to long double. The result dtype is given beside each. The ufuncs are those of
python/ext/functions.def, which tests/test_numpy.py holds this file to."""
from typing import Final

import numpy as np

__version__: Final[str]
library_version: Final[str]

# g->g: long double results
erf: Final[np.ufunc]
erfc: Final[np.ufunc]
tgamma: Final[np.ufunc]
lgamma: Final[np.ufunc]
expm1: Final[np.ufunc]
log1p: Final[np.ufunc]
asinh: Final[np.ufunc]
acosh: Final[np.ufunc]
atanh: Final[np.ufunc]
cbrt: Final[np.ufunc]
round: Final[np.ufunc]
trunc: Final[np.ufunc]
# gg->g: long double results
hypot: Final[np.ufunc]
nextafter: Final[np.ufunc]
nexttoward: Final[np.ufunc]
# ff->f, dd->d, gg->g: the arguments' dtype
fmax: Final[np.ufunc]
fmin: Final[np.ufunc]
copysign: Final[np.ufunc]
# g->l and g->q: 64-bit integer results (np.int_ and np.longlong)
lround: Final[np.ufunc]
llround: Final[np.ufunc]
# f->i, d->i, g->i: np.intc, one of the FP_* codes below
fpclassify: Final[np.ufunc]
# f->?, d->?, g->?: np.bool_ results
isnan: Final[np.ufunc]
isinf: Final[np.ufunc]
isfinite: Final[np.ufunc]
isnormal: Final[np.ufunc]
signbit: Final[np.ufunc]

FP_NAN: Final[int]
FP_INFINITE: Final[int]
FP_ZERO: Final[int]
FP_SUBNORMAL: Final[int]
FP_NORMAL: Final[int]

__all__: list[str]
