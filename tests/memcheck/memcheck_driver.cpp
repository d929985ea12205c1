// Calls every function over a sweep of arguments and branches on every result
// and errno, so that memcheck sees each bit the library hands back: an
// uninitialised bit in a result is reported at the branch, an invalid access
// anywhere on the path where it happens. The values are not checked: valgrind
// runs x87 arithmetic at double precision, so the library's results and
// exception flags differ under it (the test suite checks them natively).
//   kestle_memcheck_driver [STRIDE]   every STRIDE-th sign/exponent word (default 13)
#include <xmmintrin.h>

#include <cerrno>
#include <cfenv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "support/function_table.hpp"

namespace {

using kestle_test::all_functions;
using kestle_test::long_double_of;
using kestle_test::result_bits;

struct tally {
  unsigned long calls = 0, reports = 0, nans = 0;
};

void run(long double x, long double y, tally& t) {
  for (const auto& f : all_functions) {
    errno = 0;
    const result_bits r = f.call(x, y);
    ++t.calls;
    if (errno != 0) ++t.reports;
    if (r.high == 0x7FFF && r.low == 0xC000000000000000ull) ++t.nans;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned stride = argc > 1 ? static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)) : 13;
  const std::uint64_t significands[] = {0x8000000000000000ull, 0xC90FDAA22168C235ull, 0x0000000000000001ull,
                                        0x4000000000000000ull, 0xFFFFFFFFFFFFFFFFull};
  const long double partners[] = {0.0L, -1.0L, 2.0L, __builtin_infl(), __builtin_nanl(""), 0x1p-16445L};
  tally t;
  const unsigned csr = _mm_getcsr();
  for (unsigned flush : {0u, 0x8040u}) {
    _mm_setcsr(csr | flush);
    std::size_t k = 0;
    for (unsigned se = 0; se <= 0xFFFF; se += stride ? stride : 1) {
      for (std::uint64_t significand : significands) {
        const long double x = long_double_of(static_cast<std::uint16_t>(se), significand);
        run(x, partners[k++ % 6], t);
      }
    }
    // Every branch region of the functions, in steps of 1/8 over [-40, 40],
    // and the integers up to 1800 for the factorial and overflow paths.
    for (int i = -320; i <= 320; ++i) run(i / 8.0L, 1.5L, t);
    for (int i = 40; i <= 1800; i += 7) run(i, -i, t);
  }
  _mm_setcsr(csr);
  std::feclearexcept(FE_ALL_EXCEPT);
  std::printf("memcheck driver: %lu calls of %zu functions, %lu with errno set, %lu report NaNs\n", t.calls,
              kestle_test::function_count, t.reports, t.nans);
  return 0;
}
