// No call path allocates. The program's own malloc, calloc, realloc, free,
// aligned allocations and every operator new and delete take the place of the
// C library's for the whole process (the executable's definitions come first
// in symbol lookup, for the shared library and the C++ run-time too); they
// count while a window is open and forward to glibc's allocator. The window
// opens after the library has loaded, so the first-use fillings are inside.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <atomic>
#include <cerrno>
#include <cfenv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "fixtures/fp_test.hpp"
#include "support/function_table.hpp"

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0}, releases{0};

inline void note_allocation() {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
}
inline void note_release(void* p) {
  if (p && counting.load(std::memory_order_relaxed)) releases.fetch_add(1, std::memory_order_relaxed);
}

void* aligned(std::size_t alignment, std::size_t n) {
  note_allocation();
  return __libc_memalign(alignment, n);
}

void* checked_new(std::size_t n) {
  note_allocation();
  if (void* p = __libc_malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}

void* checked_new(std::size_t n, std::align_val_t a) {
  note_allocation();
  if (void* p = __libc_memalign(static_cast<std::size_t>(a), n ? n : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

extern "C" {
void* malloc(std::size_t n) {
  note_allocation();
  return __libc_malloc(n);
}
void* calloc(std::size_t k, std::size_t n) {
  note_allocation();
  return __libc_calloc(k, n);
}
void* realloc(void* p, std::size_t n) {
  note_allocation();
  return __libc_realloc(p, n);
}
void free(void* p) {
  note_release(p);
  __libc_free(p);
}
void* memalign(std::size_t a, std::size_t n) { return aligned(a, n); }
void* aligned_alloc(std::size_t a, std::size_t n) { return aligned(a, n); }
int posix_memalign(void** out, std::size_t a, std::size_t n) {
  void* p = aligned(a, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
}

void* operator new(std::size_t n) { return checked_new(n); }
void* operator new[](std::size_t n) { return checked_new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  note_allocation();
  return __libc_malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  note_allocation();
  return __libc_malloc(n ? n : 1);
}
void* operator new(std::size_t n, std::align_val_t a) { return checked_new(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return checked_new(n, a); }
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, std::size_t) noexcept { free(p); }
void operator delete[](void* p, std::size_t) noexcept { free(p); }
void operator delete(void* p, std::align_val_t) noexcept { free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { free(p); }

namespace {

using kestle_test::all_functions;
using kestle_test::long_double_of;

struct argument {
  long double x, y;
};

// Every 5th exponent of both signs with the integer bit set and clear, and
// sampled values in the ranges where the functions branch; y from the same
// list, shifted. Built before the window opens.
std::vector<argument> sweep() {
  std::vector<long double> xs;
  for (unsigned se = 0; se <= 0xFFFF; se += 5) {
    for (std::uint64_t significand : {0x8000000000000000ull, 0xC90FDAA22168C235ull, 0x0000000000000001ull,
                                      0x4000000000000000ull}) {
      xs.push_back(long_double_of(static_cast<std::uint16_t>(se), significand));
    }
  }
  kestle_test::sampler s(0xa110cull);
  for (int i = 0; i < 20000; ++i) {
    xs.push_back(s.uniform(-40.0L, 40.0L));
    xs.push_back((s.coin() ? 1 : -1) * s.log_uniform(1e-4940L, 1e4930L));
    xs.push_back(1 + s.uniform(-0x1p-10L, 0x1p-10L));
  }
  std::vector<argument> out;
  for (std::size_t i = 0; i < xs.size(); ++i) out.push_back({xs[i], xs[(i * 7 + 3) % xs.size()]});
  return out;
}

// The counter sees an allocation made the ordinary ways: the test could fail.
TEST(NoAllocation, TheCounterSeesMallocAndNew) {
  void* (*volatile allocate)(std::size_t) = std::malloc;
  allocations = 0;
  counting = true;
  void* p = allocate(24);
  int* volatile q = new int(7);
  counting = false;
  std::free(p);
  delete q;
  EXPECT_EQ(allocations.load(), 2);
}

TEST(NoAllocationSweep, NoCallPathAllocates) {
  const std::vector<argument> args = sweep();
  const unsigned saved_csr = _mm_getcsr();
  long calls = 0;
  allocations = 0;
  releases = 0;
  counting = true;
  // Twice: the arithmetic as found, then with denormals flushed (the MXCSR
  // read of the smallest-step path), raising flags before each call so that
  // the flag guard of tgamma and lgamma has something to save.
  for (unsigned csr : {saved_csr, saved_csr | 0x8040u}) {
    _mm_setcsr(csr);
    for (const auto& f : all_functions) {
      for (const argument& a : args) {
        std::feraiseexcept(FE_INEXACT | FE_UNDERFLOW);
        static_cast<void>(f.call(a.x, a.y));
        ++calls;
      }
    }
  }
  counting = false;
  _mm_setcsr(saved_csr);
  std::feclearexcept(FE_ALL_EXCEPT);
  EXPECT_EQ(allocations.load(), 0);
  EXPECT_EQ(releases.load(), 0);
  std::printf("[ alloc    ] %ld calls of %zu functions: %ld allocations, %ld releases\n", calls,
              kestle_test::function_count, allocations.load(), releases.load());
}

}  // namespace
