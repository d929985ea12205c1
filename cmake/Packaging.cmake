# Debian packages, the library split the way Debian splits a library:
#   liborv-kestle-math-c99l1.57.0  the shared object only, named after its soname;
#   liborv-kestle-math-c99l-dev    header, link name, static archive, CMake and
#                                  pkg-config files, man pages; depends on the
#                                  runtime package of the same version;
#   kestle                         the calculator;
#   python3-orv-kestle-math        the Python package for Debian's python3
#                                  (when the build makes its module,
#                                  ORV_KESTLE_BUILD_PYTHON, as the release
#                                  preset does); its module holds the static
#                                  archive, so it depends on no library package.
# Each holds its copyright file and change log (cmake/Install.cmake). The
# library's packages are Multi-Arch: same (their files are either under the
# multiarch library directory or the same on every architecture), kestle is
# Multi-Arch: foreign (a program, whatever its architecture, serves any).
# None has a maintainer script: the runtime package refreshes the loader's
# cache through the ldconfig trigger alone. cmake/debian/finish-packages.cmake
# does what CPack cannot (the Multi-Arch field, dropping CPack's ldconfig
# scripts) and makes them reproducible: the same bytes from the same commit in
# any directory at any time (every member dated SOURCE_DATE_EPOCH: the
# environment's, else the commit's date, else the release date; members
# sorted; root:root). Build them with
#   cpack --config <build>/CPackConfig.cmake -B <output directory>
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME liborv-kestle-math-c99l)
set(CPACK_PACKAGE_VENDOR "orv_kestle")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ORV_KESTLE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev)
if(TARGET kestle)
  list(APPEND CPACK_COMPONENTS_ALL kestle)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORV_KESTLE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Depends on libc6 and libstdc++6 (and libgcc-s1) from the objects' own needs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(orv_kestle_description_tail
"The functions are erf, erfc, tgamma, lgamma, expm1, log1p, asinh, acosh,
atanh, cbrt, hypot, nextafter, nexttoward, rounding, fmin/fmax and copysign
for long double on x86-64, with classification templates for C++. Errors
are reported through errno only, the same way from any number of threads.")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${ORV_KESTLE_RUNTIME_PACKAGE})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
"C99 mathematical functions for the x87 80-bit long double
${orv_kestle_description_tail}
This package holds the shared library.")
# The shlibs file names this package; dpkg refreshes the loader's cache
# through the ldconfig trigger (the ldconfig calls CPack writes into postinst
# and postrm are dropped by finish-packages.cmake).
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/triggers)

set(CPACK_DEBIAN_DEV_PACKAGE_NAME ${ORV_KESTLE_DEV_PACKAGE})
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "${ORV_KESTLE_RUNTIME_PACKAGE} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DEV_PACKAGE_SHLIBDEPS OFF)
set(CPACK_COMPONENT_DEV_DESCRIPTION
"C99 mathematical functions for the x87 80-bit long double (development files)
${orv_kestle_description_tail}
This package holds the header, the static library, the CMake and pkg-config
files and the manual pages.")

set(CPACK_DEBIAN_KESTLE_PACKAGE_NAME ${ORV_KESTLE_TOOL_PACKAGE})
set(CPACK_DEBIAN_KESTLE_PACKAGE_SECTION math)
set(CPACK_COMPONENT_KESTLE_DEPENDS runtime)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
# The library kestle links is in the runtime package, not installed here:
# dpkg-shlibdeps finds it in the build tree, and the dependency on that
# package comes from the component dependency above.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR})
set(CPACK_COMPONENT_KESTLE_DESCRIPTION
"calculator for long double special functions
kestle evaluates one of the functions of liborv_kestle_math_c99l at the
arguments given on its command line, or at one argument (or pair) per line
of standard input, and prints the result in decimal, hexadecimal and as an
80-bit encoding, with the errno report and the floating-point exception flags
of the call; -q prints the value only, --compare the C library's result and
the distance in ulps beside it.")

# The Python package, for the interpreter and the numpy the module was built
# with, as Debian's helpers (dh_python3, dh_numpy3) state them: python3 of the
# same minor version (the module's file name carries it), and numpy from the
# first release of the C API the module was compiled against up to the next
# change of its ABI (Debian's numpy provides python3-numpy-abiN).
if(TARGET orv_kestle_math_core AND EXISTS /usr/share/numpy3/versions)
  find_package(Python COMPONENTS Interpreter)
  file(STRINGS /usr/share/numpy3/versions orv_kestle_numpy_abi REGEX "^abi ")
  file(STRINGS /usr/share/numpy3/versions orv_kestle_numpy_api_min REGEX "^api-min-version ")
  string(REGEX REPLACE "^abi +" "" orv_kestle_numpy_abi "${orv_kestle_numpy_abi}")
  string(REGEX REPLACE "^api-min-version +" "" orv_kestle_numpy_api_min "${orv_kestle_numpy_api_min}")
  math(EXPR orv_kestle_python_next "${Python_VERSION_MINOR} + 1")
  list(APPEND CPACK_COMPONENTS_ALL python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME ${ORV_KESTLE_PYTHON_PACKAGE})
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
    "python3 (>= ${Python_VERSION_MAJOR}.${Python_VERSION_MINOR}~), python3 (<< ${Python_VERSION_MAJOR}.${orv_kestle_python_next}), python3-numpy (>= ${orv_kestle_numpy_api_min}), python3-numpy-abi${orv_kestle_numpy_abi}")
  set(CPACK_COMPONENT_PYTHON_DESCRIPTION
"numpy ufuncs for long double special functions (Python 3)
The Python package orv_kestle_math gives the functions of
liborv_kestle_math_c99l as numpy ufuncs over np.longdouble, the x87 80-bit
format: erf, erfc, tgamma, lgamma, expm1, log1p, asinh, acosh, atanh, cbrt,
hypot, nextafter, nexttoward, rounding, fmin/fmax, copysign and the
classification functions. Each element is one call of the library, whose
errno reports become numpy's floating-point status under np.errstate.
The extension module holds the library's static archive.")
elseif(TARGET orv_kestle_math_core)
  message(STATUS "No /usr/share/numpy3/versions (Debian's python3-numpy): no Debian package of the Python module")
endif()

set(CPACK_ORV_KESTLE_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_ORV_KESTLE_RELEASE_DATE ${ORV_KESTLE_RELEASE_DATE})
set(CPACK_ORV_KESTLE_MULTI_ARCH
  ${ORV_KESTLE_RUNTIME_PACKAGE}=same ${ORV_KESTLE_DEV_PACKAGE}=same ${ORV_KESTLE_TOOL_PACKAGE}=foreign)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian/finish-packages.cmake)

include(CPack)
