// MPFR as the accuracy oracle: the exact value to 256 bits, its correctly
// rounded long double, and the error of a computed value in units of the last
// place of the correctly rounded result (the ulp of a denormal is 2^-16445).
#pragma once

#include <mpfr.h>

#include <functional>

#include "support/catalogue.hpp"

namespace kestle_test {

constexpr mpfr_prec_t oracle_precision = 256;

// An MPFR number at the oracle's precision.
class exact {
 public:
  exact();
  explicit exact(long double x);
  exact(const exact& other);
  exact& operator=(const exact& other);
  ~exact();
  mpfr_ptr get() { return value_; }
  mpfr_srcptr get() const { return value_; }

 private:
  mpfr_t value_;
};

using mpfr_unary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
using mpfr_binary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

exact exact_of(mpfr_unary f, long double x);
exact exact_of(mpfr_binary f, long double x, long double y);

// ln |Gamma(x)|: mpfr_lngamma is NaN where Gamma is negative, mpfr_lgamma is
// not.
int mpfr_lgamma_abs(mpfr_ptr r, mpfr_srcptr x, mpfr_rnd_t rnd);

// The exact value of a catalogue function's operation; y only for two
// arguments.
exact exact_of(kestle_catalogue::oracle op, long double x, long double y = 0);

// The exact value rounded to nearest long double, denormals and overflow
// included.
long double correctly_rounded(const exact& v);

// (got - exact) / ulp(correctly rounded exact), signed. Equal infinities and
// two NaNs give 0; any other mismatch of special values gives +inf.
double ulp_error(long double got, const exact& v);

// |got - exact| as a long double-sized double (for absolute-error checks).
double abs_error(long double got, const exact& v);

}  // namespace kestle_test
