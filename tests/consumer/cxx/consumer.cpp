// A C++17 program built against an installed copy of the library through
// find_package only. It prints a few values and exits non-zero if any value
// or errno report is wrong.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include <orv_kestle_math_c99l.h>

namespace {

static_assert(noexcept(orv_kestle_expm1l(1.0L)), "the C functions are declared not to throw");

using limits = std::numeric_limits<long double>;
constexpr long double inf = limits::infinity();

int wrong = 0;

const char* errno_text(int e) {
  return e == 0 ? "-" : e == EDOM ? "EDOM" : e == ERANGE ? "ERANGE" : "other";
}

bool same_bits(long double a, long double b) {
  return std::memcmp(&a, &b, 10) == 0;  // 80 value bits; the rest is padding
}

// got is want to within max_ulps (0: the same bits), and errno is want_errno
// (0: untouched).
template <class F>
void expect(const char* call, F f, long double x, long double want, int max_ulps, int want_errno) {
  errno = 0;
  const long double got = f(x);
  const int err = errno;
  bool ok;
  if (max_ulps == 0) ok = same_bits(got, want);
  else ok = std::isfinite(got) && std::fabs(got - want) <= max_ulps * limits::epsilon() * std::fabs(want);
  ok = ok && err == want_errno;
  std::printf("%-22s = %-28.21Lg errno %-6s %s\n", call, got, errno_text(err), ok ? "ok" : "WRONG");
  if (!ok) ++wrong;
}

void expect_nan(const char* call, long double got, int err, int want_errno) {
  const bool ok = std::isnan(got) && !std::signbit(got) && err == want_errno;
  std::printf("%-22s = %-28.21Lg errno %-6s %s\n", call, got, errno_text(err), ok ? "ok" : "WRONG");
  if (!ok) ++wrong;
}

}  // namespace

int main() {
  expect("expm1l(-40)", orv_kestle_expm1l, -40.0L, -9.99999999999999995751645744708411005e-1L, 2, 0);
  expect("expm1l(0x1p-20)", orv_kestle_expm1l, 0x1p-20L, 9.53674771153745446788249556874283652e-7L, 2, 0);
  // e^x is finite up to ln(largest finite) = 11356.52...; beyond it +inf.
  expect("expm1l(11356.5)", orv_kestle_expm1l, 11356.5L, 1.16220766207028327431422236902680408e+4932L, 16, 0);
  expect("expm1l(11357)", orv_kestle_expm1l, 11357.0L, inf, 0, ERANGE);
  expect("log1pl(-0.5)", orv_kestle_log1pl, -0.5L, -6.93147180559945309417232121458176568e-1L, 1, 0);
  expect("log1pl(+0)", orv_kestle_log1pl, 0.0L, 0.0L, 0, 0);
  expect("log1pl(inf)", orv_kestle_log1pl, inf, inf, 0, 0);

  errno = 0;
  long double r = orv_kestle_log1pl(-inf);
  expect_nan("log1pl(-inf)", r, errno, EDOM);

  std::printf("c++ consumer: %d wrong\n", wrong);
  return wrong ? 1 : 0;
}
