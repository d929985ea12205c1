// A backtrace taken inside an export's body, by a debugger, a profiler or the
// unwinder, reaches the export's caller: the dispatch in front of the body
// makes no frame and jumps, and its unwind table says so.
//
// The program defines expl itself, so that the library's calls of it (erfc
// from 0.5 up, tgamma's Lanczos step) land here; it records the return
// addresses of the stack at that point and goes on to the C library's expl.
#include <dlfcn.h>
#include <execinfo.h>
#include <fpu_control.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "orv_kestle_math_c99l.h"

namespace {
std::vector<void*> recorded;
bool recording = false;
}  // namespace

extern "C" long double expl(long double x) {
  using expl_type = long double (*)(long double);
  static const expl_type next = reinterpret_cast<expl_type>(dlsym(RTLD_NEXT, "expl"));
  if (recording) {
    void* frames[64];
    const int n = backtrace(frames, 64);
    recorded.assign(frames, frames + n);
    recording = false;
  }
  return next(x);
}

namespace {

// The export's caller: out of line, so that its own return addresses are its.
extern "C" [[gnu::noinline]] long double call_erfc(long double x) {
  const long double r = orv_kestle_erfcl(x);
  __asm__ volatile("");  // not a tail call: the return address stays inside call_erfc
  return r;
}
extern "C" [[gnu::noinline]] long double call_tgamma(long double x) {
  const long double r = orv_kestle_tgammal(x);
  __asm__ volatile("");
  return r;
}

bool in_library(void* address) {
  Dl_info info;
  return dladdr(address, &info) != 0 && info.dli_fname != nullptr &&
         std::string(info.dli_fname).find("liborv_kestle_math_c99l") != std::string::npos;
}

// The frames above expl: some in the library (the body, and on the cold path
// the guard around it), then one whose return address lies in `caller`.
void expect_caller_after_library(const std::vector<void*>& frames, const void* caller, const char* what) {
  // frames[0] is expl itself, or, where a sanitizer intercepts backtrace(),
  // its interceptor before it.
  std::size_t i = 0;
  while (i < frames.size() && !in_library(frames[i])) ++i;
  ASSERT_LT(i, frames.size()) << what << ": expl was not called from the library";
  while (i < frames.size() && in_library(frames[i])) ++i;
  ASSERT_LT(i, frames.size()) << what << ": the backtrace ends inside the library";
  const auto at = reinterpret_cast<std::uintptr_t>(frames[i]);
  const auto start = reinterpret_cast<std::uintptr_t>(caller);
  EXPECT_TRUE(at > start && at < start + 128) << what << ": the frame after the library's is not the export's caller";
}

struct probe {
  const char* what;
  long double (*call)(long double);
  long double x;
};

const probe probes[] = {{"erfcl(3)", call_erfc, 3.0L}, {"tgammal(2.5)", call_tgamma, 2.5L}};

TEST(Backtrace, FromInsideABodyReachesTheExportsCaller) {
  for (const probe& p : probes) {
    recording = true;
    p.call(p.x);
    ASSERT_FALSE(recording) << p.what << ": expl was not called";
    expect_caller_after_library(recorded, reinterpret_cast<const void*>(p.call), p.what);
  }
}

// The same through the cold path, taken when the caller's control word is not
// the default.
TEST(Backtrace, FromInsideABodyOnTheColdPathReachesTheExportsCaller) {
  fpu_control_t saved;
  _FPU_GETCW(saved);
  for (const probe& p : probes) {
    const fpu_control_t narrowed = (saved & ~_FPU_EXTENDED) | _FPU_DOUBLE;
    _FPU_SETCW(narrowed);
    recording = true;
    p.call(p.x);
    _FPU_SETCW(saved);
    ASSERT_FALSE(recording) << p.what << ": expl was not called";
    expect_caller_after_library(recorded, reinterpret_cast<const void*>(p.call), p.what);
  }
}

}  // namespace
