// Test-only export of the run-time tables' state: 1 filled, 0 empty, -1 for
// an unknown name.
#include <cstring>

#include "math/expm1_log1p.hpp"

namespace {

namespace m = orv_kestle::math;
template <class Source>
bool filled() {
  return m::tools::runtime_table<Source>::filled();
}

struct entry {
  const char* name;
  bool (*filled)();
};

const entry tables[] = {
    {"expm1.n", filled<m::detail::expm1_n>},
    {"expm1.d", filled<m::detail::expm1_d>},
};

}  // namespace

extern "C" __attribute__((visibility("default"))) int kestle_probe_table_filled(const char* name) {
  for (const entry& e : tables) {
    if (std::strcmp(e.name, name) == 0) return e.filled() ? 1 : 0;
  }
  return -1;
}
