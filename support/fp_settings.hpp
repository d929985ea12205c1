// The floating-point settings a caller may call in, and the landmark
// arguments every function is called on under them: shared by the
// equivalence tool (two builds compared call for call) and the environment
// test (every setting gives the default setting's results). Header-only and
// free of gtest.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include "math/fp_bits.hpp"
#include "support/catalogue.hpp"

namespace kestle_catalogue {

// One floating-point setting: the x87 control word and MXCSR the caller has,
// and the exception flags already raised when it calls (the same bits, 0-5,
// in the x87 status word and in MXCSR).
//
// x87 control word: exceptions masked (0x3F), precision bits 8-9 (11: 64
// bits, 10: 53, 00: 24), rounding bits 10-11 (00 nearest, 01 down, 10 up, 11
// towards zero). MXCSR: masks 0x1F80, rounding bits 13-14, FTZ bit 15, DAZ
// bit 6.
struct fp_setting {
  const char* name;
  std::uint16_t control_word;
  unsigned mxcsr;
  unsigned caller_flags = 0;

  // The x87 rounding and precision fields (as FE_* and _FPU_* name them on
  // x86) and MXCSR's flush bits.
  unsigned rounding() const { return control_word & 0x0C00u; }
  unsigned precision() const { return control_word & 0x0300u; }
  bool flushes() const { return (mxcsr & 0x8040u) != 0; }
};

constexpr fp_setting fp_settings[] = {
    {"default", 0x037F, 0x1F80},
    {"upward", 0x0B7F, 0x1F80 | 0x4000},
    {"downward", 0x077F, 0x1F80 | 0x2000},
    {"towardzero", 0x0F7F, 0x1F80 | 0x6000},
    {"precision24", 0x007F, 0x1F80},
    {"precision53", 0x027F, 0x1F80},
    {"downward53", 0x067F, 0x1F80 | 0x2000},
    {"ftz-daz", 0x037F, 0x1F80 | 0x8000 | 0x0040},
    // The default environment with flags the caller raised earlier: inexact
    // alone (most programs), and all six (invalid, denormal, divide-by-zero,
    // overflow, underflow, inexact).
    {"flags-inexact", 0x037F, 0x1F80, 0x20},
    {"flags-all", 0x037F, 0x1F80, 0x3F},
};

// Landmarks of the format and of the functions' branches: the limits of the
// cores (sqrt(eps), eps^(1/4), 1/sqrt(eps), erf's 1e-10 and 6.4, the gamma
// overflow near 1755.5, expm1's 11356), powers of two at the ends of the
// range and at the significand's width, and common arguments.
constexpr long double landmark_bases[] = {
    0.0L, 0x1p-16445L, 0x1p-16383L, 0x1p-16382L, 0x1p-16317L, LDBL_MIN, LDBL_MAX, 1.0L, 0.5L, 2.0L,
    1.5L, 0.25L, 0.75L, 1.25L, 2.5L, 3.5L, 4.5L, 6.4L, 6.6L, 28.0L, 110.0L, 15.0L, 100.0L, 1024.0L,
    1755.5L, 1756.0L, 1.0e-10L, limits::root_eps, limits::fourth_root_eps,
    limits::one_div_root_eps, 0x1p-63L, 0x1p-64L, 0x1p-32L, 0x1p63L, 0x1p64L, 0x1p62L, 11356.0L,
    11355.5L, 11399.5L, 0x1p16380L, 0x1p16381L, 0x1p16383L, 0x1p-16380L, 1e4000L, 1e-4000L,
    3.0L, 10.0L, 20.0L, 50.0L, 170.5L, 0.1L, 0.3L, 1e-5L, 1e-3L, 0x1.8p-1L, 0.9L, 0.99L};

inline void add_neighbours(std::vector<long double>& v, long double x, int n) {
  long double u = x, d = x;
  for (int i = 0; i < n; ++i) {
    u = std::nextafter(u, HUGE_VALL);
    d = std::nextafter(d, -HUGE_VALL);
    v.push_back(u);
    v.push_back(d);
  }
}

// The landmarks of both signs with two neighbours on each side, the integers
// and half-integers from -30 to 30 (integers with a neighbour on each side:
// the poles of the gamma functions and the shift loop's ends), the zeros and
// infinities, and the encodings beyond the numbers: NaNs quiet and
// signalling of both signs, pseudo-infinities, pseudo-NaNs, pseudo-denormals
// and unnormals.
inline std::vector<long double> landmarks() {
  auto enc = [](std::uint16_t se, std::uint64_t sig) { return orv_kestle::math::fp::from_bits(se, sig); };
  std::vector<long double> v;
  for (long double b : landmark_bases) {
    for (long double s : {b, -b}) {
      v.push_back(s);
      if (s != 0) add_neighbours(v, s, 2);
    }
  }
  for (int i = -30; i <= 30; ++i) {
    v.push_back(i);
    v.push_back(i + 0.5L);
    add_neighbours(v, i, 1);
  }
  v.push_back(-0.0L);
  v.push_back(HUGE_VALL);
  v.push_back(-HUGE_VALL);
  for (std::uint16_t se : {std::uint16_t(0x7FFF), std::uint16_t(0xFFFF)}) {
    for (std::uint64_t sig : {0xC000000000000000ull, 0xC000000000000001ull, 0x8000000000000001ull,
                              0xA000000000000000ull, 0x4000000000000000ull, 0x0000000000000001ull,
                              0x0ull, 0x7FFFFFFFFFFFFFFFull}) {
      v.push_back(enc(se, sig));
    }
  }
  for (std::uint64_t sig : {0x8000000000000000ull, 0xFFFFFFFFFFFFFFFFull, 0x8000000000000001ull}) {
    v.push_back(enc(0x0000, sig));
    v.push_back(enc(0x8000, sig));
  }
  for (std::uint16_t se : {std::uint16_t(0x3FFF), std::uint16_t(0x4040), std::uint16_t(0x0001), std::uint16_t(0x7FFE)}) {
    v.push_back(enc(se, 0x4000000000000000ull));
    v.push_back(enc(static_cast<std::uint16_t>(se | 0x8000), 0x0ull));
  }
  return v;
}

}  // namespace kestle_catalogue
