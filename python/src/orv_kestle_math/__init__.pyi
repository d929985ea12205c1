"""Type stubs of orv_kestle_math: every function is a numpy ufunc with one loop over
np.longdouble (its types attribute lists it); float64, float32 and integer arguments are
converted to long double. The result dtype is given beside each."""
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
fmax: Final[np.ufunc]
fmin: Final[np.ufunc]
copysign: Final[np.ufunc]
# g->l and g->q: 64-bit integer results (np.int_ and np.longlong)
lround: Final[np.ufunc]
llround: Final[np.ufunc]
# g->i: np.intc, one of the FP_* codes below
fpclassify: Final[np.ufunc]
# g->?: np.bool_ results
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
