// The caller's x87 precision control set to 53 or 24 bits (programs that want
// double or single rounding from the x87 set it so). Over every exponent no
// call may crash or read outside its tables, errno keeps its rules, tgamma and
// lgamma keep their flag guard, and what needs no rounding at all stays exact:
// poles are found, and truncation and rounding to integers give the integers.
// (test_fp_environment checks that the results are the default environment's.)
#include <fpu_control.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cfenv>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "fixtures/fp_test.hpp"
#include "support/function_table.hpp"

namespace {

using kestle_test::all_functions;
using kestle_test::long_double_of;
using kestle_test::result_bits;

struct precision {
  const char* name;
  fpu_control_t bits;
};
const precision reduced[] = {{"53-bit", _FPU_DOUBLE}, {"24-bit", _FPU_SINGLE}};

// Sets the precision-control field for the lifetime of the object.
class precision_control {
 public:
  explicit precision_control(fpu_control_t pc) {
    _FPU_GETCW(saved_);
    const fpu_control_t cw = static_cast<fpu_control_t>((saved_ & ~_FPU_EXTENDED) | pc);
    _FPU_SETCW(cw);
  }
  ~precision_control() { _FPU_SETCW(saved_); }
  precision_control(const precision_control&) = delete;
  precision_control& operator=(const precision_control&) = delete;

 private:
  fpu_control_t saved_;
};

constexpr int sentinel = 4242;

TEST(PrecisionControlSweep, EveryFunctionKeepsItsReportRulesAndFlagGuard) {
  std::vector<long double> xs;
  for (unsigned se = 0; se <= 0xFFFF; ++se) {
    for (std::uint64_t significand : {0x8000000000000000ull, 0xC000000000000000ull, 0x0000000000000001ull,
                                      0x4000000000000000ull, 0xA2F9836E4E441529ull}) {
      xs.push_back(long_double_of(static_cast<std::uint16_t>(se), significand));
    }
  }
  // Just beyond each negative integer from -1 to -20, by one unit of the
  // 64-bit significand: adding 1 to such a value rounds to an integer under
  // the reduced precision.
  for (int k = 1; k <= 20; ++k) {
    const long double n = -k;
    xs.push_back(long_double_of(kestle_test::sign_exponent_of(n), kestle_test::significand_of(n) + 1));
  }
  for (const precision& p : reduced) {
    std::size_t bad = 0;
    std::string first;
    {
      const precision_control pc(p.bits);
      for (const long double x : xs) {
        for (const auto& f : all_functions) {
          if (f.guards_flags) {
            std::feclearexcept(FE_ALL_EXCEPT);
            std::feraiseexcept(FE_INEXACT);
          }
          errno = sentinel;
          const result_bits r = f.call(x, 1.5L);
          const int err = errno;
          const bool ok = kestle_test::allowed_errno(err, sentinel) && (f.writes_errno || err == sentinel) &&
                          (err != EDOM || f.kind != kestle_test::result_kind::real || kestle_test::is_report_nan(r)) &&
                          (!f.guards_flags || std::fetestexcept(FE_ALL_EXCEPT) == FE_INEXACT);
          if (!ok && bad++ == 0) first = std::string(f.name) + "(" + kestle_test::describe(x) + ")";
        }
      }
    }
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_EQ(bad, 0u) << p.name << " precision: first failing call " << first;
  }
}

TEST(PrecisionControl, PolesAndIntegerRoundingStayExact) {
  for (const precision& p : reduced) {
    SCOPED_TRACE(p.name);
    for (int k = -40; k <= 40; ++k) {
      const long double n = k;
      int tgamma_err, lgamma_err;
      long double tgamma_r, lgamma_r, trunc_r, round_r;
      long lround_r;
      {
        const precision_control pc(p.bits);
        errno = 0;
        tgamma_r = k <= 0 ? orv_kestle_tgammal(n) : 0.0L;
        tgamma_err = errno;
        errno = 0;
        lgamma_r = k <= 0 ? orv_kestle_lgammal(n) : 0.0L;
        lgamma_err = errno;
        trunc_r = orv_kestle_truncl(n + 0.25L);
        round_r = orv_kestle_roundl(n + 0.5L);
        lround_r = orv_kestle_lroundl(n - 0.25L);
      }
      if (k <= 0) {
        EXPECT_EQ(tgamma_err, EDOM) << "tgamma(" << k << ")";
        EXPECT_TRUE(kestle_test::is_report_nan(kestle_test::bits_of(tgamma_r))) << "tgamma(" << k << ")";
        EXPECT_EQ(lgamma_err, EDOM) << "lgamma(" << k << ")";
        EXPECT_TRUE(kestle_test::is_report_nan(kestle_test::bits_of(lgamma_r))) << "lgamma(" << k << ")";
      }
      // n + 0.25 and n +- 0.5 are exact in 24 bits for |n| <= 40.
      EXPECT_EQ(trunc_r, k >= 0 ? n : n + 1) << "trunc(" << k << " + 0.25)";
      EXPECT_EQ(round_r, k >= 0 ? n + 1 : n) << "round(" << k << " + 0.5)";
      EXPECT_EQ(lround_r, k) << "lround(" << k << " - 0.25)";
    }
  }
}

}  // namespace
