/* A C99 program built against an installed copy of the library through
 * pkg-config only. It prints a few values and exits non-zero if any value or
 * errno report is wrong. */
#include <errno.h>
#include <float.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <orv_kestle_math_c99l.h>

/* What a check expects: a value within max_ulps of want (0: the same bits),
   a NaN, or an infinity; and errno afterwards (0: left untouched). */
enum kind { VALUE, IS_NAN };

struct check {
  const char* call;
  long double (*f)(long double);
  long double x;
  enum kind kind;
  long double want;
  int max_ulps;
  int want_errno;
};

static const struct check checks[] = {
    {"expm1l(1)", orv_kestle_expm1l, 1.0L, VALUE, 1.71828182845904523536028747135266250L, 2, 0},
    {"expm1l(0x1.8p-2)", orv_kestle_expm1l, 0x1.8p-2L, VALUE, 4.54991414618201336053793691987518508e-1L, 2, 0},
    {"expm1l(-0.25)", orv_kestle_expm1l, -0.25L, VALUE, -2.21199216928595131754829733021679353e-1L, 2, 0},
    {"expm1l(0x1p-70)", orv_kestle_expm1l, 0x1p-70L, VALUE, 0x1p-70L, 0, 0},
    {"expm1l(-0)", orv_kestle_expm1l, -0.0L, VALUE, -0.0L, 0, 0},
    {"expm1l(11356)", orv_kestle_expm1l, 11356.0L, VALUE, 7.04914579998566243846196748833784963e+4931L, 8, 0},
    {"expm1l(-inf)", orv_kestle_expm1l, -INFINITY, VALUE, -1.0L, 0, 0},
    {"expm1l(inf)", orv_kestle_expm1l, INFINITY, VALUE, INFINITY, 0, ERANGE},
    {"log1pl(1)", orv_kestle_log1pl, 1.0L, VALUE, 6.93147180559945309417232121458176568e-1L, 1, 0},
    {"log1pl(0x1p-20)", orv_kestle_log1pl, 0x1p-20L, VALUE, 9.53673861659188233908415514963336144e-7L, 2, 0},
    {"log1pl(0x1p+300)", orv_kestle_log1pl, 0x1p+300L, VALUE, 2.07944154167983592825169636437452970e+2L, 2, 0},
    {"log1pl(-1)", orv_kestle_log1pl, -1.0L, VALUE, -INFINITY, 0, ERANGE},
    {"log1pl(-2)", orv_kestle_log1pl, -2.0L, IS_NAN, 0.0L, 0, EDOM},
};

static int same_bits(long double a, long double b) {
  /* The 80-bit value occupies the first 10 bytes; the rest is padding. */
  return memcmp(&a, &b, 10) == 0;
}

static int close_enough(long double got, long double want, int max_ulps) {
  if (max_ulps == 0) return same_bits(got, want);
  if (isnan(got) || isinf(got) || isinf(want)) return 0;
  long double tolerance = (long double)max_ulps * LDBL_EPSILON * fabsl(want);
  return fabsl(got - want) <= tolerance;
}

int main(void) {
  int wrong = 0;
  for (size_t i = 0; i < sizeof checks / sizeof checks[0]; ++i) {
    const struct check* c = &checks[i];
    errno = 0;
    const long double got = c->f(c->x);
    const int err = errno;
    const int value_ok = c->kind == IS_NAN ? isnan(got) : close_enough(got, c->want, c->max_ulps);
    const int ok = value_ok && err == c->want_errno;
    printf("%-20s = %-28.21Lg errno %-6s %s\n", c->call, got,
           err == 0 ? "-" : err == EDOM ? "EDOM" : err == ERANGE ? "ERANGE" : "other", ok ? "ok" : "WRONG");
    if (!ok) ++wrong;
  }
  /* errno is left alone by a call that reports nothing. */
  errno = EDOM;
  (void)orv_kestle_expm1l(0.5L);
  if (errno != EDOM) {
    printf("expm1l(0.5) cleared or changed errno\n");
    ++wrong;
  }
  printf("c consumer: %d wrong\n", wrong);
  return wrong ? 1 : 0;
}
