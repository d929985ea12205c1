# The library's objects are compiled with the user's flags followed by its own
# (ORV_KESTLE_LIBRARY_FLAGS): -fno-fast-math undoes -ffast-math and its parts
# (finite-math-only, no-math-errno, unsafe-math-optimizations), and
# -ffp-contract=off undoes contraction. Refuse only what those cannot undo: a
# long double other than the x87 80-bit format (-mlong-double-64/-128), or a
# finite-math or fast-math mode still in force after them.
include(CheckCXXSourceCompiles)
set(orv_kestle_checked_flags ${CMAKE_CXX_FLAGS})
if(CMAKE_BUILD_TYPE)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" orv_kestle_config)
  string(APPEND orv_kestle_checked_flags " ${CMAKE_CXX_FLAGS_${orv_kestle_config}}")
endif()
list(JOIN ORV_KESTLE_LIBRARY_FLAGS " " orv_kestle_own_flags)
set(CMAKE_REQUIRED_FLAGS "${CMAKE_REQUIRED_FLAGS} ${orv_kestle_checked_flags} ${orv_kestle_own_flags}")
# The result is cached per set of flags, so a change of flags is checked anew.
string(MD5 orv_kestle_flags_hash "${CMAKE_CXX_COMPILER} ${CMAKE_REQUIRED_FLAGS}")
set(orv_kestle_check_var ORV_KESTLE_STRICT_FLOAT_${orv_kestle_flags_hash})
check_cxx_source_compiles("
#if defined(__FAST_MATH__)
#error fast-math is on
#endif
#if defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
#error finite-math-only is on
#endif
#if defined(__NO_MATH_ERRNO__)
#error the C library's errno reports are off
#endif
#if __LDBL_MANT_DIG__ != 64 || __SIZEOF_LONG_DOUBLE__ != 16
#error long double is not the x87 80-bit format
#endif
int main() { return 0; }" ${orv_kestle_check_var})
if(NOT ${orv_kestle_check_var})
  message(FATAL_ERROR
    "The compiler flags (${orv_kestle_checked_flags}) change the floating-point model in a way the library's "
    "own flags (${orv_kestle_own_flags}) cannot undo: long double must be the x87 80-bit format, with IEEE "
    "special values and the C library's errno reports.")
endif()
unset(CMAKE_REQUIRED_FLAGS)
