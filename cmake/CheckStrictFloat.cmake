# The library's objects are compiled with the user's flags followed by its own
# (ORV_KESTLE_LIBRARY_FLAGS): -fno-fast-math undoes -ffast-math and its parts
# (finite-math-only, no-math-errno, unsafe-math-optimizations), and
# -ffp-contract=off undoes contraction. Refuse only what those cannot undo: a
# long double other than the x87 80-bit format (-mlong-double-64/-128), a
# finite-math or fast-math mode still in force after them, or floating
# constants read in single precision (-fsingle-precision-constant), which
# would round the library's double constants to float.
#
# Each property is a test of a trivial program, compiled (not linked) with the
# user's flags and the library's own: a preprocessor condition, or a
# static_assert where no macro tells (the precision of the constants); the
# programs are clean under any warning options, so -Werror, -Wpedantic and the
# like pass. When a test fails, the flags are tried again without each user
# flag in turn, and the message names the flag whose removal mends it.
include(CheckCXXSourceCompiles)
set(orv_kestle_checked_flags ${CMAKE_CXX_FLAGS})
if(CMAKE_BUILD_TYPE)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" orv_kestle_config)
  string(APPEND orv_kestle_checked_flags " ${CMAKE_CXX_FLAGS_${orv_kestle_config}}")
endif()
string(STRIP "${orv_kestle_checked_flags}" orv_kestle_checked_flags)
list(JOIN ORV_KESTLE_LIBRARY_FLAGS " " orv_kestle_own_flags)

# What each test refuses, as the test's source (a preprocessor condition that
# refuses becomes an #error) and the words of the message.
set(orv_kestle_fp_properties long_double fast_math finite_math math_errno double_constants)
set(orv_kestle_fp_long_double_condition "__LDBL_MANT_DIG__ != 64 || __SIZEOF_LONG_DOUBLE__ != 16")
set(orv_kestle_fp_long_double_text "long double is not the x87 80-bit format in 16 bytes")
set(orv_kestle_fp_fast_math_condition "defined(__FAST_MATH__)")
set(orv_kestle_fp_fast_math_text "fast-math is still on")
set(orv_kestle_fp_finite_math_condition "defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__")
set(orv_kestle_fp_finite_math_text "finite-math-only is still on (no infinities or NaNs)")
set(orv_kestle_fp_math_errno_condition "defined(__NO_MATH_ERRNO__)")
set(orv_kestle_fp_math_errno_text "the C library functions are assumed not to set errno")
# 0.1 is not a float: read in single precision, it equals 0.1f. (The sources
# travel in CMake lists: SEMICOLON stands for the ';' that would split them.)
set(orv_kestle_fp_double_constants_source "static_assert(0.1 != static_cast<double>(0.1f), \"refused\")SEMICOLON")
set(orv_kestle_fp_double_constants_text "floating constants are single precision (the double constants would be rounded to float)")
foreach(property IN LISTS orv_kestle_fp_properties)
  if(DEFINED orv_kestle_fp_${property}_condition)
    set(orv_kestle_fp_${property}_source "#if ${orv_kestle_fp_${property}_condition}\n#error refused\n#endif")
  endif()
endforeach()

# orv_kestle_probe(RESULT FLAGS TEST...): RESULT is true when a program made
# of the TEST sources compiles with FLAGS. The result is cached per compiler,
# flags and sources, so a change of flags is checked anew.
function(orv_kestle_probe result flags)
  set(source "")
  foreach(test IN LISTS ARGN)
    string(APPEND source "${test}\n")
  endforeach()
  string(ASCII 59 semicolon)
  string(REPLACE "SEMICOLON" "${semicolon}" source "${source}")
  string(APPEND source "int main() { return 0; }\n")
  string(MD5 hash "${CMAKE_CXX_COMPILER} ${flags} ${source}")
  # try_compile adds the project's CMAKE_CXX_FLAGS and per-configuration flags
  # by itself: cleared here, so that FLAGS are the flags tested.
  set(CMAKE_CXX_FLAGS "")
  foreach(config DEBUG RELEASE RELWITHDEBINFO MINSIZEREL ${orv_kestle_config})
    set(CMAKE_CXX_FLAGS_${config} "")
  endforeach()
  set(CMAKE_REQUIRED_FLAGS "${flags}")
  set(CMAKE_REQUIRED_QUIET ON)
  set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
  check_cxx_source_compiles("${source}" ORV_KESTLE_STRICT_FLOAT_${hash})
  set(${result} ${ORV_KESTLE_STRICT_FLOAT_${hash}} PARENT_SCOPE)
endfunction()

set(orv_kestle_all_tests "")
foreach(property IN LISTS orv_kestle_fp_properties)
  list(APPEND orv_kestle_all_tests "${orv_kestle_fp_${property}_source}")
endforeach()
message(CHECK_START "Checking that the C++ flags keep the floating-point model")
orv_kestle_probe(orv_kestle_fp_ok "${orv_kestle_checked_flags} ${orv_kestle_own_flags}" ${orv_kestle_all_tests})
if(orv_kestle_fp_ok)
  message(CHECK_PASS "yes")
else()
  message(CHECK_FAIL "no")
  orv_kestle_probe(orv_kestle_compiles "${orv_kestle_checked_flags} ${orv_kestle_own_flags}")
  if(NOT orv_kestle_compiles)
    message(FATAL_ERROR
      "The C++ compiler fails on an empty program with the flags (${orv_kestle_checked_flags} "
      "${orv_kestle_own_flags}); the compiler's messages are in CMakeFiles/CMakeError.log.")
  endif()
  separate_arguments(orv_kestle_flag_list UNIX_COMMAND "${orv_kestle_checked_flags}")
  set(orv_kestle_refusals "")
  foreach(property IN LISTS orv_kestle_fp_properties)
    set(test "${orv_kestle_fp_${property}_source}")
    orv_kestle_probe(ok "${orv_kestle_checked_flags} ${orv_kestle_own_flags}" "${test}")
    if(ok)
      continue()
    endif()
    # The user flags without which the property holds.
    set(culprits "")
    list(LENGTH orv_kestle_flag_list count)
    if(count GREATER 0)
      math(EXPR last "${count} - 1")
      foreach(i RANGE ${last})
        set(others ${orv_kestle_flag_list})
        list(REMOVE_AT others ${i})
        list(JOIN others " " others)
        orv_kestle_probe(ok "${others} ${orv_kestle_own_flags}" "${test}")
        if(ok)
          list(GET orv_kestle_flag_list ${i} flag)
          list(APPEND culprits "${flag}")
        endif()
      endforeach()
    endif()
    if(culprits)
      list(JOIN culprits " " culprits)
      string(APPEND orv_kestle_refusals "\n  ${orv_kestle_fp_${property}_text}: ${culprits}")
    else()
      string(APPEND orv_kestle_refusals
        "\n  ${orv_kestle_fp_${property}_text}: the compiler's default or the flags together")
    endif()
  endforeach()
  message(FATAL_ERROR
    "The compiler flags (${orv_kestle_checked_flags}) change the floating-point model in a way the "
    "library's own flags (${orv_kestle_own_flags}) cannot undo:${orv_kestle_refusals}\n"
    "The library needs long double in the x87 80-bit format, IEEE special values, double-precision "
    "constants and the C library's errno reports.")
endif()
