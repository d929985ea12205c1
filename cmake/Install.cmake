# Install rules: the shared object with its link name, the public header (the
# core headers under include/math/ are internal and stay behind), a CMake
# package giving the imported target orv_kestle::math_c99l, and a pkg-config
# file. kestle installs itself from tools/.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ORV_KESTLE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/orv_kestle_math_c99l
    CACHE STRING "Where the CMake package files are installed, relative to the prefix")

install(TARGETS orv_kestle_math_c99l
  EXPORT orv_kestle_math_c99l_targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/orv_kestle_math_c99l.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(EXPORT orv_kestle_math_c99l_targets
  NAMESPACE orv_kestle::
  FILE orv_kestle_math_c99lTargets.cmake
  DESTINATION ${ORV_KESTLE_CMAKE_DIR})
configure_package_config_file(
  ${CMAKE_CURRENT_LIST_DIR}/orv_kestle_math_c99lConfig.cmake.in
  ${PROJECT_BINARY_DIR}/orv_kestle_math_c99lConfig.cmake
  INSTALL_DESTINATION ${ORV_KESTLE_CMAKE_DIR})
# The soname carries the full version, so a release is binary compatible only
# with itself; the source interface stays within a major version.
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/orv_kestle_math_c99lConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/orv_kestle_math_c99lConfig.cmake
  ${PROJECT_BINARY_DIR}/orv_kestle_math_c99lConfigVersion.cmake
  DESTINATION ${ORV_KESTLE_CMAKE_DIR})

# pkg-config: the prefix is written relative to the .pc file's directory.
set(ORV_KESTLE_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE "${ORV_KESTLE_PC_DIR}")
  message(FATAL_ERROR "CMAKE_INSTALL_LIBDIR must be relative to the prefix for the pkg-config file")
endif()
file(RELATIVE_PATH ORV_KESTLE_PC_TO_PREFIX /prefix/${ORV_KESTLE_PC_DIR} /prefix)
string(REGEX REPLACE "/$" "" ORV_KESTLE_PC_TO_PREFIX "${ORV_KESTLE_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/orv_kestle_math_c99l.pc.in
  ${PROJECT_BINARY_DIR}/orv_kestle_math_c99l.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/orv_kestle_math_c99l.pc DESTINATION ${ORV_KESTLE_PC_DIR})
