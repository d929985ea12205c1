// A C++ caller of the classification templates that sees only the public
// header: the calls must resolve to the instantiations exported by the shared
// object, not to code of its own.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <string>

#include "orv_kestle_math_c99l.h"

namespace tr1 = orv_kestle::math::tr1;

// Declared not to throw, as the C functions are.
static_assert(noexcept(tr1::fpclassify(1.0L)) && noexcept(tr1::isnan(1.0L)) && noexcept(tr1::isinf(1.0L)) &&
                  noexcept(tr1::isfinite(1.0L)) && noexcept(tr1::isnormal(1.0L)) && noexcept(tr1::signbit(1.0L)),
              "the classification templates are noexcept");

namespace {

std::string real_path(const char* path) {
  char buf[PATH_MAX];
  return realpath(path, buf) ? std::string(buf) : std::string();
}

// The file that holds the code at address f.
std::string object_of(const void* f) {
  Dl_info info{};
  if (dladdr(f, &info) == 0 || info.dli_fname == nullptr) return std::string();
  return real_path(info.dli_fname);
}

TEST(PublicHeader, TheSixTemplatesComeFromTheSharedObject) {
  const std::string library = real_path(KESTLE_LIBRARY_FILE);
  ASSERT_FALSE(library.empty());
  const void* functions[] = {
      reinterpret_cast<const void*>(&tr1::fpclassify<long double>),
      reinterpret_cast<const void*>(&tr1::isnan<long double>),
      reinterpret_cast<const void*>(&tr1::isinf<long double>),
      reinterpret_cast<const void*>(&tr1::isfinite<long double>),
      reinterpret_cast<const void*>(&tr1::isnormal<long double>),
      reinterpret_cast<const void*>(&tr1::signbit<long double>),
  };
  for (const void* f : functions) EXPECT_EQ(object_of(f), library);
}

TEST(PublicHeader, CallsDeduceLongDouble) {
  struct row {
    long double x;
    int cls;
    bool nan, inf, finite, normal, sign;
  } rows[] = {
      {-0.0L, FP_ZERO, false, false, true, false, true},
      {0x1p-16400L, FP_SUBNORMAL, false, false, true, false, false},
      {-1.0L, FP_NORMAL, false, false, true, true, true},
      {__builtin_infl(), FP_INFINITE, false, true, false, false, false},
      {-__builtin_nanl(""), FP_NAN, true, false, false, false, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(static_cast<double>(r.x));
    errno = 0x5A5A;
    EXPECT_EQ(tr1::fpclassify(r.x), r.cls);
    EXPECT_EQ(tr1::isnan(r.x), r.nan);
    EXPECT_EQ(tr1::isinf(r.x), r.inf);
    EXPECT_EQ(tr1::isfinite(r.x), r.finite);
    EXPECT_EQ(tr1::isnormal(r.x), r.normal);
    EXPECT_EQ(tr1::signbit(r.x), r.sign);
    EXPECT_EQ(errno, 0x5A5A);
  }
}

}  // namespace
