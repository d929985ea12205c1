// The even and odd chains of the polynomial scheme written out by hand for
// each table size the library uses (6, 7, 8 and 9 coefficients): the
// reference that tools::evaluate_polynomial must match bit for bit.
#pragma once

namespace kestle_test {

inline long double written_chains(const long double (&a)[6], long double z) {
  const long double x2 = z * z;
  const long double e = (a[4] * x2 + a[2]) * x2 + a[0];
  const long double o = (a[5] * x2 + a[3]) * x2 + a[1];
  return e + o * z;
}

inline long double written_chains(const long double (&a)[7], long double z) {
  const long double x2 = z * z;
  const long double e = ((a[6] * x2 + a[4]) * x2 + a[2]) * x2 + a[0];
  const long double o = (a[5] * x2 + a[3]) * x2 + a[1];
  return e + o * z;
}

inline long double written_chains(const long double (&a)[8], long double z) {
  const long double x2 = z * z;
  const long double e = ((a[6] * x2 + a[4]) * x2 + a[2]) * x2 + a[0];
  const long double o = ((a[7] * x2 + a[5]) * x2 + a[3]) * x2 + a[1];
  return e + o * z;
}

inline long double written_chains(const long double (&a)[9], long double z) {
  const long double x2 = z * z;
  const long double e = (((a[8] * x2 + a[6]) * x2 + a[4]) * x2 + a[2]) * x2 + a[0];
  const long double o = ((a[7] * x2 + a[5]) * x2 + a[3]) * x2 + a[1];
  return e + o * z;
}

}  // namespace kestle_test
