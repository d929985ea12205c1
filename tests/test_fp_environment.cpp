// The caller's floating-point environment.
//
// Results: under a directed rounding, a narrowed x87 precision, or both, every
// function gives the bits, errno and flags it gives in the default
// environment, and the caller's control word comes back.
//
// Flags: tgamma and lgamma leave the caller's flags as they were; every other
// function raises only what its result justifies (invalid with EDOM, a
// signalling NaN, an encoding the x87 rejects, or a rounding error of the
// integer rounding; divide-by-zero for an infinite result from finite
// arguments; overflow for an infinite result or a rounding error; underflow
// for a zero or denormal result or ERANGE; inexact freely), and so a caller
// that unmasks an exception is never trapped by a call that does not justify
// it. No result computed from a signalling NaN is itself signalling.
#include <fpu_control.h>
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cerrno>
#include <cfenv>
#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/flag_rules.hpp"
#include "fixtures/fp_test.hpp"
#include "support/fp_settings.hpp"
#include "support/function_table.hpp"

// A setting in a test's name and messages: its name (found by argument-
// dependent lookup, hence in the setting's namespace).
namespace kestle_catalogue {
void PrintTo(const fp_setting& s, std::ostream* os) { *os << s.name; }
}  // namespace kestle_catalogue

namespace {

using kestle_test::all_functions;
using kestle_test::function_entry;
using kestle_test::long_double_of;
using kestle_test::result_bits;
using kestle_test::result_kind;

constexpr int sentinel = kestle_test::errno_sentinel;

// Encodings beyond the ordinary numbers.
const long double quiet_nan = long_double_of(0x7FFF, 0xC000000000000000ull);
const long double negative_quiet_nan = long_double_of(0xFFFF, 0xC000000000000123ull);
const long double signalling_nan = long_double_of(0x7FFF, 0xA000000000000000ull);
const long double negative_signalling_nan = long_double_of(0xFFFF, 0x8000000000000001ull);
const long double unnormal = long_double_of(0x3FFF, 0x4000000000000000ull);     // integer bit clear
const long double pseudo_infinity = long_double_of(0x7FFF, 0x0000000000000000ull);
const long double pseudo_nan = long_double_of(0xFFFF, 0x4000000000000001ull);
const long double pseudo_denormal = long_double_of(0x0000, 0x8000000000000001ull);  // valid, >= min normal

// The arguments: special values, the landmarks the equivalence tool calls
// every function on (support/fp_settings.hpp: the limits of the branches with
// their neighbours, the integers from -30 to 30, the encodings beyond the
// numbers), further limits and the arguments named in reports of environment
// faults, and the regression inputs of every measured function.
std::vector<long double> arguments() {
  using kestle_test::inf;
  using kestle_test::max_ld;
  using kestle_test::min_denormal;
  std::vector<long double> xs = {0.0L, -0.0L, inf, -inf, quiet_nan, negative_quiet_nan, signalling_nan,
                                 negative_signalling_nan, unnormal, pseudo_infinity, pseudo_nan, pseudo_denormal,
                                 min_denormal, -min_denormal,
                                 max_ld, -max_ld};
  const std::vector<long double> marks = kestle_catalogue::landmarks();
  xs.insert(xs.end(), marks.begin(), marks.end());
  const long double limits[] = {
      0x1p-16384L, 0x1p-16367L, 1e-4929L, 1e-4920L, 3.4e-4932L,  // tiny
      2.25L, 5.25L, 106.55L, 169.0L, 170.0L, 1e3000L, 11355.0L, 11355.99L, 11357.0L, 16838.9999999990686774L,
      2000.5L};
  for (const long double l : limits) {
    for (const long double v : {l, kestle_test::up(l), kestle_test::down(l)}) {
      xs.push_back(v);
      xs.push_back(-v);
    }
  }
  xs.push_back(long_double_of(0x4039, 0x9b227992cd1f0e87ull));   // round at 24 bits
  xs.push_back(0xb.d66eae2475b672cp+12508L);                     // cbrt's iteration at 24 bits
  for (const function_entry& f : all_functions) {
    if (!f.measured()) continue;
    const std::vector<long double> data = kestle_test::regression_inputs(f.stem);
    xs.insert(xs.end(), data.begin(), data.end());
  }
  return xs;
}

// The second arguments of the binary functions.
const long double second_arguments[] = {0.0L, -0.0L, 1.0L, -1.0L, kestle_test::inf, -kestle_test::inf, quiet_nan,
                                        signalling_nan, kestle_test::min_denormal, 2e-4920L, 1e3000L, kestle_test::max_ld};

struct call_case {
  const function_entry* f;
  long double x, y;
};

std::vector<call_case> cases() {
  std::vector<call_case> out;
  for (const long double x : arguments()) {
    for (const function_entry& f : all_functions) {
      if (f.arity == 1) {
        out.push_back({&f, x, x});
      } else {
        out.push_back({&f, x, x});
        for (const long double y : second_arguments) out.push_back({&f, x, y});
      }
    }
  }
  return out;
}

struct outcome {
  result_bits bits;
  int err;
  int flags;
};

// One call with errno at the sentinel and clean flags (the flag-guarding
// functions see inexact raised, which they must give back alone).
outcome run(const call_case& c) {
  std::feclearexcept(FE_ALL_EXCEPT);
  if (c.f->guards_flags) std::feraiseexcept(FE_INEXACT);
  errno = sentinel;
  const result_bits r = c.f->call(c.x, c.y);
  const int err = errno;
  const int flags = std::fetestexcept(FE_ALL_EXCEPT);
  std::feclearexcept(FE_ALL_EXCEPT);
  return {r, err, flags};
}

std::string describe(const call_case& c) {
  std::string s = std::string(c.f->name) + "(" + kestle_test::describe(c.x);
  if (c.f->arity == 2) s += ", " + kestle_test::describe(c.y);
  return s + ")";
}

fpu_control_t control_word() {
  fpu_control_t cw;
  _FPU_GETCW(cw);
  return cw;
}

using setting = kestle_catalogue::fp_setting;
const setting& default_setting = kestle_catalogue::fp_settings[0];

// The caller's setting, made as a program makes it (fesetround for the
// rounding of both units, the x87 control word for the precision), and what
// comes back.
struct environment {
  fpu_control_t cw;
  unsigned csr;
  friend bool operator!=(const environment& a, const environment& b) { return a.cw != b.cw || a.csr != b.csr; }
};
environment current_environment() { return {control_word(), _mm_getcsr() & ~0x3Fu}; }
void set_environment(const setting& s) {
  std::fesetround(static_cast<int>(s.rounding()));  // FE_* are the x87 rounding field on x86
  const fpu_control_t cw = static_cast<fpu_control_t>((control_word() & ~_FPU_EXTENDED) | s.precision());
  _FPU_SETCW(cw);
}

// The shared settings that change the rounding or the precision only: no
// flags raised before the call (a separate test), no flushing (which
// nextafter and nexttoward follow by design).
std::vector<setting> rounding_and_precision_settings() {
  std::vector<setting> out;
  for (const setting& s : kestle_catalogue::fp_settings) {
    if (s.caller_flags == 0 && !s.flushes() && (s.control_word != default_setting.control_word)) out.push_back(s);
  }
  return out;
}

class EnvironmentSetting : public ::testing::TestWithParam<setting> {};

TEST_P(EnvironmentSetting, GivesTheDefaultBitsErrnoAndFlagsAndTheControlWordBack) {
  const setting s = GetParam();
  ASSERT_EQ(control_word(), 0x037F) << "the test starts from the default control word";
  set_environment(s);
  const environment set = current_environment();
  set_environment(default_setting);
  // The program's way gives the table's registers.
  ASSERT_EQ(set.cw, s.control_word);
  ASSERT_EQ(set.csr, s.mxcsr);
  const std::vector<call_case> all = cases();
  std::size_t bad = 0;
  for (const call_case& c : all) {
    const outcome expected = run(c);
    set_environment(s);
    const outcome got = run(c);
    const environment after = current_environment();
    set_environment(default_setting);
    if (got.bits != expected.bits || got.err != expected.err || got.flags != expected.flags || after != set) {
      if (++bad <= 10) {
        ADD_FAILURE() << s.name << ": " << describe(c) << ": bits " << std::hex << got.bits.high << "_"
                      << got.bits.low << " (default " << expected.bits.high << "_" << expected.bits.low
                      << "), errno " << std::dec << got.err << " (" << expected.err << "), flags " << got.flags
                      << " (" << expected.flags << "), control word " << std::hex << after.cw << " ("
                      << set.cw << "), MXCSR " << after.csr << " (" << set.csr << ")";
      }
    }
  }
  EXPECT_EQ(bad, 0u) << "of " << all.size() << " calls";
}

INSTANTIATE_TEST_SUITE_P(Settings, EnvironmentSetting, ::testing::ValuesIn(rounding_and_precision_settings()),
                         [](const ::testing::TestParamInfo<setting>& info) { return std::string(info.param.name); });

// Calls that once went wrong in these settings: the shift loop of tgamma
// rounding 1 - 2^-64 or onto an integer, a sine of 0 times infinity, integer
// rounding at 24 bits, zeros of the wrong sign.
TEST(EnvironmentSetting, KnownFaults) {
  auto under = [](const setting& s, auto f) {
    set_environment(s);
    errno = 0;
    const long double r = f();
    const int err = errno;
    set_environment(default_setting);
    return kestle_test::with_errno<long double>{r, err};
  };
  auto named = [](const char* name) {
    for (const setting& s : kestle_catalogue::fp_settings) {
      if (std::strcmp(s.name, name) == 0) return s;
    }
    ADD_FAILURE() << "no setting " << name;
    return default_setting;
  };
  const setting down = named("downward");
  const setting zero = named("towardzero");
  const setting single = named("precision24");
  const auto g = under(down, [] { return orv_kestle_tgammal(-1e-4929L); });
  EXPECT_LT(g.value, -1e4928L);
  EXPECT_EQ(g.err, 0);
  const auto z = under(zero, [] { return orv_kestle_tgammal(-0x1p-16370L); });
  EXPECT_SAME_BITS(z.value, orv_kestle_tgammal(-0x1p-16370L));
  const auto n = under(single, [] { return orv_kestle_tgammal(-16838.9999999990686774L); });
  EXPECT_FALSE(n.value != n.value);
  const long double big = long_double_of(0x4039, 0x9b227992cd1f0e87ull);
  EXPECT_SAME_BITS(under(single, [&] { return orv_kestle_roundl(big); }).value, orv_kestle_roundl(big));
  EXPECT_SAME_BITS(under(down, [] { return orv_kestle_acoshl(1); }).value, 0.0L);
  EXPECT_SAME_BITS(under(down, [] { return orv_kestle_nextafterl(0x1p-16445L, -1); }).value, 0.0L);
}

TEST(Flags, EveryCallRaisesOnlyWhatItsResultJustifies) {
  std::map<std::string, std::size_t> bad;  // by function: the first three are shown
  for (const call_case& c : cases()) {
    const outcome o = run(c);
    const int allowed = c.f->guards_flags ? FE_INEXACT : kestle_test::allowed_flags(*c.f, c.x, c.y, o.bits, o.err);
    if (c.f->guards_flags ? o.flags != FE_INEXACT : (o.flags & ~allowed) != 0) {
      if (++bad[c.f->name] <= 3) ADD_FAILURE() << describe(c) << ": flags " << o.flags << ", allowed " << allowed;
    }
  }
  EXPECT_TRUE(bad.empty());
}

// Rows of the rules: the function, its arguments and the flags it may raise.
struct flag_row {
  const char* name;
  long double x, y;
  int may_raise;
};

TEST(Flags, RowsOfTheRules) {
  const long double two_pow_minus_16445 = kestle_test::min_denormal;
  const flag_row rows[] = {
      {"erfl", quiet_nan, 0, 0},
      {"erfcl", quiet_nan, 0, 0},
      {"expm1l", quiet_nan, 0, 0},
      {"log1pl", quiet_nan, 0, 0},
      {"asinhl", quiet_nan, 0, 0},
      {"acoshl", quiet_nan, 0, 0},
      {"atanhl", negative_quiet_nan, 0, 0},
      {"hypotl", 1.0L, quiet_nan, 0},
      {"hypotl", quiet_nan, 1.0L, 0},
      {"isfinite", quiet_nan, 0, 0},
      {"isnormal", quiet_nan, 0, 0},
      {"fpclassify", quiet_nan, 0, 0},
      {"fmaxl", quiet_nan, 1.0L, 0},
      {"nextafterl", 1.0L, 2.0L, 0},
      {"asinhl", 1e3000L, 0, FE_INEXACT},
      {"asinhl", -1e3000L, 0, FE_INEXACT},
      {"asinhl", 0x1p8000L, 0, FE_INEXACT},  // the correction left out from here on
      {"asinhl", -kestle_test::max_ld, 0, FE_INEXACT},
      {"lgammal", 1e3000L, 0, FE_INEXACT},  // the caller's inexact (see run), given back alone
      {"hypotl", 1e-4920L, 2e-4920L, FE_INEXACT},
      {"erfl", 3.4e-4932L, 0, FE_INEXACT},
      {"expm1l", -11355.99L, 0, FE_INEXACT},
      {"erfcl", -106.55L, 0, FE_INEXACT},  // erfc(106.55) passes through the denormals
      {"erfl", signalling_nan, 0, FE_INVALID},
      {"asinhl", signalling_nan, 0, FE_INVALID},
      {"atanhl", signalling_nan, 0, FE_INVALID},
      {"atanhl", 1.0L, 0, FE_DIVBYZERO | FE_OVERFLOW},
      {"acoshl", 0.5L, 0, FE_INVALID | FE_INEXACT},
      {"expm1l", 12000.0L, 0, FE_OVERFLOW | FE_INEXACT},
      {"hypotl", two_pow_minus_16445, two_pow_minus_16445, FE_UNDERFLOW | FE_INEXACT},
      {"roundl", kestle_test::inf, 0, FE_INVALID | FE_OVERFLOW | FE_INEXACT},
      {"lroundl", 1e30L, 0, FE_INVALID | FE_OVERFLOW | FE_INEXACT},
      {"nextafterl", two_pow_minus_16445, -1.0L, FE_UNDERFLOW | FE_INEXACT},
  };
  for (const flag_row& row : rows) {
    const function_entry* f = nullptr;
    for (const function_entry& e : all_functions) {
      if (std::strcmp(e.name, row.name) == 0) f = &e;
    }
    ASSERT_NE(f, nullptr) << row.name;
    const call_case c{f, row.x, row.y};
    const outcome o = run(c);
    EXPECT_EQ(o.flags & ~row.may_raise, 0) << describe(c) << ": flags " << o.flags;
  }
}

// No computed result is a signalling NaN or an encoding the x87 rejects: both
// would raise invalid again wherever the caller uses them.
TEST(Flags, NoComputedResultIsSignallingOrRejected) {
  for (const call_case& c : cases()) {
    if (c.f->kind != result_kind::real || c.f->returns_arguments()) continue;
    const outcome o = run(c);
    const long double r = long_double_of(o.bits.high, o.bits.low);
    EXPECT_FALSE(kestle_test::is_signalling_nan(r)) << describe(c);
    EXPECT_FALSE(kestle_test::is_rejected(r)) << describe(c);
  }
}

// asinh and atanh of an encoding the x87 rejects: the x87's default NaN, as
// the arithmetic of the other functions gives, with invalid and no errno.
TEST(Flags, RejectedEncodingsGiveTheDefaultNan) {
  const long double rejected[] = {unnormal, -unnormal, pseudo_infinity, -pseudo_infinity, pseudo_nan,
                                  long_double_of(0x0001, 0x0000000000000001ull)};
  for (const auto f : {orv_kestle_asinhl, orv_kestle_atanhl}) {
    for (const long double x : rejected) {
      std::feclearexcept(FE_ALL_EXCEPT);
      errno = sentinel;
      const long double r = f(x);
      EXPECT_EQ(errno, sentinel) << kestle_test::describe(x);
      EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), FE_INVALID) << kestle_test::describe(x);
      EXPECT_SAME_BITS(r, long_double_of(0xFFFF, 0xC000000000000000ull)) << kestle_test::describe(x);
    }
  }
  std::feclearexcept(FE_ALL_EXCEPT);
}

TEST(Flags, QuietedSignallingNanKeepsItsPayload) {
  for (const auto f : {orv_kestle_asinhl, orv_kestle_atanhl}) {
    EXPECT_SAME_BITS(f(negative_signalling_nan), long_double_of(0xFFFF, 0xC000000000000001ull));
    EXPECT_SAME_BITS(f(signalling_nan), long_double_of(0x7FFF, 0xE000000000000000ull));
  }
}

// With one exception unmasked, the calls whose default run does not raise it
// run to their end: nothing inside traps, in the x87 arithmetic nor in the
// C library's SSE steps.
sigjmp_buf trap_return;
void on_trap(int) { siglongjmp(trap_return, 1); }

TEST(Flags, UnmaskedExceptionTrapsNoCallThatDoesNotRaiseIt) {
  struct sigaction action = {}, saved = {};
  action.sa_handler = on_trap;
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGFPE, &action, &saved), 0);
  const std::vector<call_case> all = cases();
  for (const int e : {FE_INVALID, FE_DIVBYZERO, FE_OVERFLOW, FE_UNDERFLOW, FE_INEXACT}) {
    std::size_t trapped = 0;
    std::string first;
    for (const call_case& c : all) {
      if (!c.f->guards_flags && (run(c).flags & e)) continue;  // run() raises inexact before a guarded call
      volatile bool ran = false;
      if (sigsetjmp(trap_return, 1) == 0) {
        feenableexcept(e);
        c.f->call(c.x, c.y);
        fedisableexcept(FE_ALL_EXCEPT);
        ran = true;
      }
      if (!ran) {
        fedisableexcept(FE_ALL_EXCEPT);
        std::feclearexcept(FE_ALL_EXCEPT);
        if (trapped++ == 0) first = describe(c);
      }
    }
    EXPECT_EQ(trapped, 0u) << "exception " << e << ", first " << first;
  }
  sigaction(SIGFPE, &saved, nullptr);
  std::feclearexcept(FE_ALL_EXCEPT);
}

// A denormal or pseudo-denormal argument: the only ones whose x87 operations
// justify the denormal-operand flag.
bool denormal_argument(long double v) {
  const orv_kestle::math::fp::x87_bits b = orv_kestle::math::fp::to_bits(v);
  return b.exponent() == 0 && b.significand != 0;
}

// Runs every case under a setting made by `set` (and undone by `reset`) with
// SIGFPE caught; the calls for which `may_trap` holds are skipped. Returns the
// number that trapped and the first of them.
template <class Set, class Reset, class MayTrap>
std::pair<std::size_t, std::string> traps_under(Set set, Reset reset, MayTrap may_trap) {
  struct sigaction action = {}, saved = {};
  action.sa_handler = on_trap;
  sigemptyset(&action.sa_mask);
  EXPECT_EQ(sigaction(SIGFPE, &action, &saved), 0);
  std::size_t trapped = 0;
  std::string first;
  for (const call_case& c : cases()) {
    if (may_trap(c)) continue;
    volatile bool ran = false;
    if (sigsetjmp(trap_return, 1) == 0) {
      set();
      c.f->call(c.x, c.y);
      reset();
      ran = true;
    }
    if (!ran) {
      reset();
      if (trapped++ == 0) first = describe(c);
    }
  }
  sigaction(SIGFPE, &saved, nullptr);
  std::feclearexcept(FE_ALL_EXCEPT);
  return {trapped, first};
}

// With the x87 denormal-operand exception unmasked, a call traps only where
// an argument is a denormal or a pseudo-denormal: the intermediate denormals
// of erf, erfc, hypot and nextafter near the smallest normal value do not
// leave the flag raised; tgamma and lgamma never trap.
TEST(Flags, UnmaskedDenormalOperandTrapsOnlyForADenormalArgument) {
  const auto [trapped, first] = traps_under(
      [] {
        __asm__ volatile("fnclex");
        const fpu_control_t cw = 0x037F & ~_FPU_MASK_DM;
        _FPU_SETCW(cw);
      },
      [] {
        const fpu_control_t cw = 0x037F;
        _FPU_SETCW(cw);
        __asm__ volatile("fnclex");
      },
      [](const call_case& c) {
        return !c.f->guards_flags && (denormal_argument(c.x) || (c.f->arity == 2 && denormal_argument(c.y)));
      });
  EXPECT_EQ(trapped, 0u) << "first " << first;
}

// An exception unmasked in MXCSR alone (_mm_setcsr, the x87 control word left
// at its default) does not trap a call whose default run does not raise it:
// tgamma and lgamma run the C library's SSE steps with MXCSR masked and give
// the caller's register back.
TEST(Flags, ExceptionUnmaskedInMxcsrAloneTrapsNoCallThatDoesNotRaiseIt) {
  const unsigned default_csr = _mm_getcsr() & ~0x3Fu;
  ASSERT_EQ(default_csr, 0x1F80u);
  const struct {
    unsigned mask;
    int flag;
  } exceptions[] = {{_MM_MASK_INVALID, FE_INVALID},     {_MM_MASK_DENORM, 0},
                    {_MM_MASK_DIV_ZERO, FE_DIVBYZERO},  {_MM_MASK_OVERFLOW, FE_OVERFLOW},
                    {_MM_MASK_UNDERFLOW, FE_UNDERFLOW}, {_MM_MASK_INEXACT, FE_INEXACT}};
  for (const auto& e : exceptions) {
    const unsigned csr = default_csr & ~e.mask;
    std::size_t not_back = 0;
    const auto [trapped, first] = traps_under(
        [&] {
          std::feclearexcept(FE_ALL_EXCEPT);
          _mm_setcsr(csr);
        },
        [&] {
          if ((_mm_getcsr() & ~0x3Fu) != csr) ++not_back;
          _mm_setcsr(default_csr);
          std::feclearexcept(FE_ALL_EXCEPT);
        },
        [&](const call_case& c) {
          if (c.f->guards_flags) return false;
          if (e.flag == 0) return denormal_argument(c.x) || (c.f->arity == 2 && denormal_argument(c.y));
          return (run(c).flags & e.flag) != 0;
        });
    EXPECT_EQ(trapped, 0u) << "MXCSR mask " << std::hex << e.mask << " unmasked, first " << first;
    EXPECT_EQ(not_back, 0u) << "MXCSR mask " << std::hex << e.mask << ": the caller's MXCSR did not come back";
  }
}

// tgamma and lgamma give back the x87 status word's whole exception field
// (bits 0-5, the denormal-operand flag included) and MXCSR's, exactly as the
// caller had them, whatever they raise inside.
TEST(Flags, GuardedCallsGiveBackTheWholeExceptionField) {
  auto set_x87_flags = [](unsigned f) {
    std::uint32_t env[7];
    __asm__ volatile("fnstenv %0" : "=m"(env));
    env[1] = (env[1] & ~0x3Fu) | f;  // the status word, with every exception masked
    __asm__ volatile("fldenv %0" : : "m"(env));
  };
  std::size_t bad = 0;
  for (const unsigned field : {0x00u, 0x02u, 0x20u, 0x22u, 0x10u, 0x3Fu}) {
    for (const call_case& c : cases()) {
      if (!c.f->guards_flags) continue;
      __asm__ volatile("fnclex");
      set_x87_flags(field);
      _mm_setcsr(0x1F80 | field);
      c.f->call(c.x, c.y);
      std::uint16_t sw;
      __asm__ volatile("fnstsw %0" : "=a"(sw));
      const unsigned csr = _mm_getcsr();
      __asm__ volatile("fnclex");
      _mm_setcsr(0x1F80);
      if ((sw & 0x3Fu) != field || csr != (0x1F80 | field)) {
        if (++bad <= 5) {
          ADD_FAILURE() << describe(c) << " with flags " << std::hex << field << ": status word " << sw
                        << ", MXCSR " << csr;
        }
      }
    }
  }
  EXPECT_EQ(bad, 0u);
}

}  // namespace
