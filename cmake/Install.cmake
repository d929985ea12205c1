# Install rules, in three components that the Debian packages follow:
#   runtime  the shared object under its soname;
#   dev      the public header (the core headers under include/math/ are
#            internal and stay behind), the link name, the static archive, a
#            CMake package giving the imported targets orv_kestle::math_c99l
#            and orv_kestle::math_c99l_static, a pkg-config file and the
#            section 3 man pages;
#   kestle   the calculator (installed from tools/) and its man page.
# Each component carries the licence and the change log in its own
# share/doc/<package>/ directory, as Debian requires of every package.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ORV_KESTLE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/orv_kestle_math_c99l
    CACHE STRING "Where the CMake package files are installed, relative to the prefix")

# The package names: the runtime package is named after the soname.
set(ORV_KESTLE_RUNTIME_PACKAGE liborv-kestle-math-c99l${PROJECT_VERSION})
set(ORV_KESTLE_DEV_PACKAGE liborv-kestle-math-c99l-dev)
set(ORV_KESTLE_TOOL_PACKAGE kestle)

install(TARGETS ${ORV_KESTLE_LIBRARY_TARGETS}
  EXPORT orv_kestle_math_c99l_targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
install(FILES ${PROJECT_SOURCE_DIR}/include/orv_kestle_math_c99l.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)

install(EXPORT orv_kestle_math_c99l_targets
  NAMESPACE orv_kestle::
  FILE orv_kestle_math_c99lTargets.cmake
  DESTINATION ${ORV_KESTLE_CMAKE_DIR}
  COMPONENT dev)
configure_package_config_file(
  ${CMAKE_CURRENT_LIST_DIR}/orv_kestle_math_c99lConfig.cmake.in
  ${PROJECT_BINARY_DIR}/orv_kestle_math_c99lConfig.cmake
  INSTALL_DESTINATION ${ORV_KESTLE_CMAKE_DIR})
# The soname carries the full version: a binary linked against one release
# runs with that release only, so the package accepts exactly its own version.
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/orv_kestle_math_c99lConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY ExactVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/orv_kestle_math_c99lConfig.cmake
  ${PROJECT_BINARY_DIR}/orv_kestle_math_c99lConfigVersion.cmake
  DESTINATION ${ORV_KESTLE_CMAKE_DIR}
  COMPONENT dev)

# pkg-config: the prefix is written relative to the .pc file's directory.
set(ORV_KESTLE_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE "${ORV_KESTLE_PC_DIR}")
  message(FATAL_ERROR "CMAKE_INSTALL_LIBDIR must be relative to the prefix for the pkg-config file")
endif()
file(RELATIVE_PATH ORV_KESTLE_PC_TO_PREFIX /prefix/${ORV_KESTLE_PC_DIR} /prefix)
string(REGEX REPLACE "/$" "" ORV_KESTLE_PC_TO_PREFIX "${ORV_KESTLE_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/orv_kestle_math_c99l.pc.in
  ${PROJECT_BINARY_DIR}/orv_kestle_math_c99l.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/orv_kestle_math_c99l.pc DESTINATION ${ORV_KESTLE_PC_DIR} COMPONENT dev)

# The man pages (generated in man/) and their links, one per exported name;
# kestle's goes with kestle.
if(TARGET orv_kestle_manpages)
  install(DIRECTORY ${ORV_KESTLE_MAN_DIR}/man3/ DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT dev)
  if(TARGET kestle)
    install(DIRECTORY ${ORV_KESTLE_MAN_DIR}/man1/ DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT kestle)
  endif()
endif()

# share/doc/<package>/copyright (the licence in Debian's machine-readable
# form) and changelog.gz, for each component.
set(ORV_KESTLE_PACKAGE_MAINTAINER "liborv_kestle_math_c99l developers <maintainers@orv-kestle.invalid>"
    CACHE STRING "Maintainer of the Debian packages and author of their change log")
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
# The copyright file quotes LICENSE: each line indented by one space, an empty
# line written as " .".
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE orv_kestle_license_lines)
list(POP_FRONT orv_kestle_license_lines title blank)  # the title: "MIT" is the License field
set(ORV_KESTLE_LICENSE_TEXT "")
foreach(line IN LISTS orv_kestle_license_lines)
  if(line STREQUAL "")
    string(APPEND ORV_KESTLE_LICENSE_TEXT "\n .")
  else()
    string(APPEND ORV_KESTLE_LICENSE_TEXT "\n ${line}")
  endif()
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in ${PROJECT_BINARY_DIR}/debian/copyright @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/debian/changelog.gz
  COMMAND gzip -9nc ${PROJECT_BINARY_DIR}/debian/changelog > ${PROJECT_BINARY_DIR}/debian/changelog.gz
  DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog
  VERBATIM)
add_custom_target(orv_kestle_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog.gz)
set(orv_kestle_doc_components runtime dev)
set(orv_kestle_doc_packages ${ORV_KESTLE_RUNTIME_PACKAGE} ${ORV_KESTLE_DEV_PACKAGE})
if(TARGET kestle)
  list(APPEND orv_kestle_doc_components kestle)
  list(APPEND orv_kestle_doc_packages ${ORV_KESTLE_TOOL_PACKAGE})
endif()
foreach(component package IN ZIP_LISTS orv_kestle_doc_components orv_kestle_doc_packages)
  install(FILES ${PROJECT_BINARY_DIR}/debian/copyright ${PROJECT_BINARY_DIR}/debian/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endforeach()
