// Reproducible arguments for a catalogue regime, shared by the accuracy tool
// and the test sweeps. The arguments depend only on the seed, the function's
// stem, the regime's name and the position in the sample: every chunk of
// `chunk_size` arguments has its own generator, seeded from those, so the
// report draws the same arguments on any number of threads and the tests
// draw a prefix of the report's.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "support/catalogue.hpp"

namespace kestle_catalogue {

// The accuracy report's default seed.
constexpr std::uint64_t report_seed = 20261220;
constexpr std::uint64_t chunk_size = 2000;

// splitmix64: small, fast and good enough to draw arguments; one per chunk.
struct generator {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  // [0, 1) with 64 random bits, exact in long double.
  long double unit() { return std::ldexp(static_cast<long double>(next()), -64); }
  bool coin() { return (next() >> 63) != 0; }
};

inline std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  generator g{h};
  return g.next();
}

inline std::uint64_t hash_name(const std::string& s) {
  std::uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
  for (unsigned char c : s) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

// Clamped into [lo, hi): the rounding of lo + (hi - lo)·u or of exp(...) may
// land on hi, which belongs to the next regime.
inline long double draw(generator& g, distribution d, long double lo, long double hi) {
  long double t = 0;
  if (d == distribution::uniform) {
    t = lo + (hi - lo) * g.unit();
  } else {
    t = std::exp(std::log(lo) + (std::log(hi) - std::log(lo)) * g.unit());
  }
  if (t < lo) t = lo;
  if (t >= hi) t = std::nextafter(hi, lo);
  if (d == distribution::signed_log && g.coin()) t = -t;
  return t;
}

// The argument of a unary function's regime formed from t.
inline long double argument_of(const regime& r, long double t) {
  switch (r.x) {
    case formed::t: return t;
    case formed::minus_t: return -t;
    case formed::one_plus_t: return 1 + t;
    case formed::one_minus_t: return 1 - t;
    case formed::t_minus_one: return t - 1;
    case formed::root_plus_t: return r.root + t;
    case formed::ratio: break;
  }
  return t;
}

struct sample {
  long double x, y;  // y only for two-argument functions
  long double t;     // the drawn variable, for the plots
};

inline sample draw_sample(generator& g, int arity, const regime& r) {
  sample s{};
  s.t = draw(g, r.how, r.lo, r.hi);
  if (arity == 2) {
    const long double large = draw(g, distribution::log_uniform, r.large_lo, r.large_hi);
    long double small = large * s.t;
    long double a = g.coin() ? -large : large;
    long double b = g.coin() ? -small : small;
    if (g.coin()) std::swap(a, b);
    s.x = a;
    s.y = b;
  } else {
    for (;;) {
      s.x = argument_of(r, s.t);
      if (!r.poles_excluded || std::floor(s.x) != s.x) break;
      s.t = draw(g, r.how, r.lo, r.hi);
    }
  }
  return s;
}

// visit(sample) for the arguments [first, first + count) of the regime of a
// function named `stem` of `arity` arguments; `first` is a multiple of
// chunk_size.
template <class Visit>
void for_each_sample(const char* stem, int arity, const regime& r, std::uint64_t seed, std::uint64_t first,
                     std::uint64_t count, Visit&& visit) {
  const std::uint64_t key = mix(mix(seed, hash_name(stem)), hash_name(r.name));
  generator g{0};
  for (std::uint64_t i = first; i < first + count; ++i) {
    if (i == first || i % chunk_size == 0) g = generator{mix(key, i)};
    visit(draw_sample(g, arity, r));
  }
}

template <class Visit>
void for_each_sample(const function_entry& f, const regime& r, std::uint64_t seed, std::uint64_t first,
                     std::uint64_t count, Visit&& visit) {
  for_each_sample(f.stem, f.arity, r, seed, first, count, visit);
}

// Whether x (and y, for two-argument functions) lies where the regime draws
// its arguments; for a two-argument regime, t is the ratio of the smaller
// magnitude to the larger and L the larger.
inline bool holds(const regime& r, long double x, long double y = 0) {
  long double t = 0;
  switch (r.x) {
    case formed::t: t = x; break;
    case formed::minus_t: t = -x; break;
    case formed::one_plus_t: t = x - 1; break;
    case formed::one_minus_t: t = 1 - x; break;
    case formed::t_minus_one: t = x + 1; break;
    case formed::root_plus_t: t = x - r.root; break;
    case formed::ratio: {
      const long double a = std::fabs(x), b = std::fabs(y);
      const long double large = a < b ? b : a, small = a < b ? a : b;
      if (!(large >= r.large_lo && large < r.large_hi)) return false;
      t = small / large;
      break;
    }
  }
  if (r.how == distribution::signed_log) t = std::fabs(t);
  return t >= r.lo && t < r.hi;
}

// The regime of f that holds x (and y): the last that does, the narrower
// neighbourhoods (of a root, say) being listed after the ranges they lie in;
// nullptr if none.
inline const regime* regime_of(const function_entry& f, long double x, long double y = 0) {
  const regime* home = nullptr;
  for (const regime& r : f) {
    if (holds(r, x, y)) home = &r;
  }
  return home;
}

}  // namespace kestle_catalogue
