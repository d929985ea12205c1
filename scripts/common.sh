# Sourced by the scripts (". scripts/common.sh" from the top directory): the
# two facts each of them needs, from one place.
#   jobs              the build's parallel jobs: CMAKE_BUILD_PARALLEL_LEVEL,
#                     CMake's own variable, default the number of usable
#                     cores; exported, so that every cmake --build, ctest
#                     --parallel "$jobs" and python/setup.py take the same.
#   kestle_version    prints the release, major.minor.patch, from the public
#                     header's version macros, where it is written.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
jobs=$CMAKE_BUILD_PARALLEL_LEVEL

kestle_version() {
  sed -n 's/^#define ORV_KESTLE_MATH_C99L_VERSION_\(MAJOR\|MINOR\|PATCH\) \([0-9]*\)$/\2/p' \
    "$(dirname "${BASH_SOURCE[0]}")/../include/orv_kestle_math_c99l.h" | paste -sd.
}
