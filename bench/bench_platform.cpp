// The C library operations the library's cores are built on, measured alone,
// so that a function's figure can be split into its calls of these and its
// own work: expl, logl, log1pl, sqrtl, powl, sinl, floorl, ceill, frexpl,
// ldexpl, the exception-flag guard of tgamma and lgamma, and the control-word
// check of every export.
#include <cfenv>
#include <cmath>

#include "bench_support.hpp"

namespace {

using namespace kestle_bench;

long double frexp_fraction(long double x) {
  int e;
  return frexpl(x, &e);
}
long double ldexp_up(long double x) { return ldexpl(x, 128); }
long double pow_lanczos(long double z) {
  const long double zgh = (z + 12.2252227365970611572265625L) - 0.5L;
  return powl(zgh, z - 0.5L);
}
// fegetexceptflag, feclearexcept and fesetexceptflag around nothing.
long double flag_guard(long double x) {
  std::fexcept_t saved;
  std::fegetexceptflag(&saved, FE_ALL_EXCEPT);
  std::feclearexcept(FE_ALL_EXCEPT);
  benchmark::DoNotOptimize(x);
  std::fesetexceptflag(&saved, FE_ALL_EXCEPT);
  return x;
}

// The guard's three calls one at a time, and the x87 and SSE instructions
// they are made of, for comparison.
long double get_flags(long double x) {
  std::fexcept_t saved;
  std::fegetexceptflag(&saved, FE_ALL_EXCEPT);
  benchmark::DoNotOptimize(saved);
  return x;
}
long double clear_flags(long double x) {
  std::feclearexcept(FE_ALL_EXCEPT);
  return x;
}
long double set_flags(long double x) {
  std::fexcept_t saved = 0;
  std::fesetexceptflag(&saved, FE_ALL_EXCEPT);
  return x;
}
long double x87_environment(long double x) {
  char env[28];
  asm volatile("fnstenv %0\n\tfldenv %0" : "=m"(env));
  return x;
}
long double x87_status_and_clear(long double x) {
  unsigned short status;
  asm volatile("fnstsw %0\n\tfnclex" : "=m"(status));
  benchmark::DoNotOptimize(status);
  return x;
}
// An inexact x87 multiplication after fnclex, against the same with inexact
// already raised: raising a flag that is clear takes a microcode assist.
const long double third = 1.0L / 3;
long double clear_then_inexact(long double x) {
  asm volatile("fnclex");
  return x * third;
}
long double clear_then_exact(long double x) {
  asm volatile("fnclex");
  return x * 2;
}
// The control-word guard's fast path: one fnstcw and one compare with the
// default word, around nothing.
[[gnu::noinline, gnu::cold]] long double not_default(long double x) { return x + 1; }
long double control_word_check(long double x) {
  unsigned short cw;
  asm volatile("fnstcw %0" : "=m"(cw));
  if (__builtin_expect(cw != 0x037f, 0)) return not_default(x);
  return x;
}
long double sse_status(long double x) {
  unsigned csr;
  asm volatile("stmxcsr %0\n\tldmxcsr %0" : "=m"(csr));
  return x;
}

// A 17-term polynomial in four interleaved even/odd chains, as the Lanczos sums
// evaluate numerator and denominator together, with the coefficients held as
// long double (fldt, 80-bit loads) or as double (fldl): the cost of the
// 80-bit loads and of the spills the eight x87 registers force.
template <class C>
[[gnu::noinline]] long double two_polynomials(long double x, const C (&a)[17], const C (&b)[17]) {
  const long double x2 = x * x;
  long double ae = a[16], ao = a[15], be = b[16], bo = b[15];
  for (int k = 14; k >= 0; k -= 2) {
    ae = ae * x2 + a[k];
    be = be * x2 + b[k];
    if (k >= 1) {
      ao = ao * x2 + a[k - 1];
      bo = bo * x2 + b[k - 1];
    }
  }
  return (ae + ao * x) / (be + bo * x);
}
// Numerator and denominator differ, so the compiler cannot evaluate one
// polynomial and divide it by itself.
const long double numerator_ld[17] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
const long double denominator_ld[17] = {17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
const double numerator_d[17] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
const double denominator_d[17] = {17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
long double rational_ld(long double x) { return two_polynomials(x, numerator_ld, denominator_ld); }
long double rational_d(long double x) { return two_polynomials(x, numerator_d, denominator_d); }

std::vector<bench_case<unary>> blocks() {
  return {
      {"block:expl", "[-20,20]", uniform(-20, 20), {}, nullptr, expl, "expl"},
      {"block:logl", "1e-3..1e6", log_uniform(1e-3L, 1e6L), {}, nullptr, logl, "logl"},
      {"block:log1pl", "[-0.5,0.5]", uniform(-0.5L, 0.5L), {}, nullptr, log1pl, "log1pl"},
      {"block:sqrtl", "1..1e6", log_uniform(1, 1e6L), {}, nullptr, sqrtl, "sqrtl"},
      {"block:powl", "(z+g-0.5)^(z-0.5), z in (0,20)", uniform(0.01L, 20), {}, nullptr, pow_lanczos, "powl"},
      // Beyond pi/4 the C library reduces the argument by pi/2 first.
      {"block:sinl", "[0,pi/4]", uniform(0, 0.785398L), {}, nullptr, sinl, "sinl"},
      {"block:sinl", "(pi/4,pi/2]", uniform(0.785399L, 1.5707963L), {}, nullptr, sinl, "sinl"},
      {"block:floorl", "|x|<1e6", uniform(-1e6L, 1e6L), {}, nullptr, floorl, "floorl"},
      {"block:ceill", "|x|<1e6", uniform(-1e6L, 1e6L), {}, nullptr, ceill, "ceill"},
      {"block:frexpl", "|x| 1e-300..1e300", either_sign(log_uniform(1e-300L, 1e300L)), {}, nullptr, frexp_fraction,
       "frexpl"},
      {"block:ldexpl", "x*2^128, |x| 1e-300..1e300", either_sign(log_uniform(1e-300L, 1e300L)), {}, nullptr, ldexp_up,
       "ldexpl"},
      {"block:flag guard", "fegetexceptflag+feclearexcept+fesetexceptflag", uniform(1, 2), {}, nullptr, flag_guard,
       "fenv"},
      {"block:fegetexceptflag", "FE_ALL_EXCEPT", uniform(1, 2), {}, nullptr, get_flags, "fenv"},
      {"block:feclearexcept", "FE_ALL_EXCEPT", uniform(1, 2), {}, nullptr, clear_flags, "fenv"},
      {"block:fesetexceptflag", "FE_ALL_EXCEPT", uniform(1, 2), {}, nullptr, set_flags, "fenv"},
      {"block:fnstenv+fldenv", "x87 environment out and back", uniform(1, 2), {}, nullptr, x87_environment, "asm"},
      {"block:fnstsw+fnclex", "x87 status word, clear", uniform(1, 2), {}, nullptr, x87_status_and_clear, "asm"},
      {"block:stmxcsr+ldmxcsr", "SSE status out and back", uniform(1, 2), {}, nullptr, sse_status, "asm"},
      {"block:fnstcw+compare", "the control-word guard's fast path", uniform(1, 2), {}, nullptr, control_word_check,
       "asm"},
      {"block:fnclex, x*third", "raises inexact again", uniform(1, 2), {}, nullptr, clear_then_inexact, "asm"},
      {"block:fnclex, x*2", "exact, raises nothing", uniform(1, 2), {}, nullptr, clear_then_exact, "asm"},
      {"block:rational 17 by 17 terms", "coefficients long double (fldt)", uniform(0, 1), {}, nullptr, rational_ld, "none"},
      {"block:rational 17 by 17 terms", "coefficients double (fldl)", uniform(0, 1), {}, nullptr, rational_d, "none"},
  };
}

const int block_cases = add(blocks());

}  // namespace
