// Test-only export of the run-time tables' state: 1 filled, 0 empty, -1 for
// an unknown name.
#include <cstring>

#include "math/erf.hpp"
#include "math/expm1_log1p.hpp"
#include "math/gamma.hpp"
#include "math/lanczos.hpp"
#include "math/next.hpp"

namespace {

namespace m = orv_kestle::math;
// Wraps the table's static query as a plain function, so that one pointer type serves every
// Source. It only asks for the state and does not call get(), which would fill the table.
template <class Source>
bool filled() {
  return m::tools::runtime_table<Source>::filled();
}

struct entry {
  const char* name;
  bool (*filled)();
};

// The names are the strings that test_load_time.cpp passes in. A name missing here comes back as
// -1, which that test counts as a failure.
const entry tables[] = {
    {"lanczos_sum.num", filled<m::lanczos::detail::lanczos17m64_sum_num>},
    {"lanczos_sum_expG_scaled.num", filled<m::lanczos::detail::lanczos17m64_sum_expG_scaled_num>},
    {"erf.c", filled<m::detail::erf_c>},
    {"erf.P0", filled<m::detail::erf_p0>},
    {"erf.Q0", filled<m::detail::erf_q0>},
    {"erf.P1", filled<m::detail::erf_p1>},
    {"erf.Q1", filled<m::detail::erf_q1>},
    {"erf.P2", filled<m::detail::erf_p2>},
    {"erf.Q2", filled<m::detail::erf_q2>},
    {"erf.P3", filled<m::detail::erf_p3>},
    {"erf.Q3", filled<m::detail::erf_q3>},
    {"erf.P4", filled<m::detail::erf_p4>},
    {"erf.Q4", filled<m::detail::erf_q4>},
    {"lgamma_small.A.P", filled<m::detail::lgamma_small_a_p>},
    {"lgamma_small.A.Q", filled<m::detail::lgamma_small_a_q>},
    {"lgamma_small.B.P", filled<m::detail::lgamma_small_b_p>},
    {"lgamma_small.B.Q", filled<m::detail::lgamma_small_b_q>},
    {"lgamma_small.C.P", filled<m::detail::lgamma_small_c_p>},
    {"lgamma_small.C.Q", filled<m::detail::lgamma_small_c_q>},
    {"min_shift.val", filled<m::detail::min_shift_source>},
    {"smallest_value.m", filled<m::detail::smallest_value_source>},
    {"expm1.n", filled<m::detail::expm1_n>},
    {"expm1.d", filled<m::detail::expm1_d>},
};

}  // namespace

// C linkage keeps the name unmangled for dlsym, and default visibility exports it even when the
// build hides symbols.
extern "C" __attribute__((visibility("default"))) int kestle_probe_table_filled(const char* name) {
  for (const entry& e : tables) {
    // The state is read on each call, not cached: "expm1.n" can give 0 after loading and 1 after
    // the first expm1l call.
    if (std::strcmp(e.name, name) == 0) return e.filled() ? 1 : 0;
  }
  return -1;
}
