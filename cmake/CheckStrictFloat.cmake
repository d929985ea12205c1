# Refuse a configuration whose flags would let the compiler assume finite
# arithmetic: the library's special values would silently change.
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS "${CMAKE_CXX_FLAGS}")
check_cxx_source_compiles("
#if defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
#error finite-math-only is on
#endif
int main() { return 0; }" ORV_KESTLE_STRICT_FLOAT)
unset(CMAKE_REQUIRED_FLAGS)
if(NOT ORV_KESTLE_STRICT_FLOAT)
  message(FATAL_ERROR "The compiler flags enable finite-math-only (e.g. -ffast-math); the library needs IEEE special values.")
endif()
