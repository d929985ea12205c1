# A Debian package of everything the install rules put into the prefix: the
# shared object and its link name, the public header, the CMake and
# pkg-config files and kestle. Build it with
#   cpack --config <build>/CPackConfig.cmake -B <output directory>
set(ORV_KESTLE_PACKAGE_MAINTAINER "liborv_kestle_math_c99l developers <maintainers@orv-kestle.invalid>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME liborv-kestle-math-c99l)
set(CPACK_PACKAGE_VENDOR "orv_kestle")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "C99 mathematical functions for the x87 80-bit long double")
set(CPACK_PACKAGE_CONTACT "${ORV_KESTLE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORV_KESTLE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The summary above is the synopsis line; this is the extended description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A shared library of erf, erfc, tgamma, lgamma, expm1, log1p, asinh, acosh,
atanh, cbrt, hypot, nextafter, nexttoward, rounding, fmin/fmax and copysign
for long double on x86-64, with classification templates for C++. Errors
are reported through errno only, the same way from any number of threads.
The package holds the library, its header, CMake and pkg-config files and
the kestle calculator.")
# libc6 and libstdc++6 (and libgcc-s1) come from the objects' own needs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# dpkg refreshes the loader's cache through the ldconfig trigger.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/triggers)

include(CPack)
