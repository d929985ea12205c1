# Install rules, in three components that the Debian packages follow:
#   runtime  the shared object under its soname;
#   dev      the public header (the core headers under include/math/ are
#            internal and stay behind), the link name, the static archive, a
#            CMake package giving the imported targets orv_kestle::math_c99l
#            and orv_kestle::math_c99l_static, a pkg-config file and the
#            section 3 man pages;
#   kestle   the calculator (installed from tools/) and its man page;
#   python   the Python package orv_kestle_math (python/src and the numpy
#            extension module, which holds the static archive), under
#            Debian's lib/python3/dist-packages, when the build makes the
#            module (ORV_KESTLE_BUILD_PYTHON): for its Debian package only
#            (EXCLUDE_FROM_ALL); pip installs it anywhere else.
# A plain install puts the licence and the change log (LICENSE, CHANGELOG.md)
# in one directory, share/doc/orv_kestle_math_c99l/ (component doc, which no
# package takes). Each Debian package carries them in its own
# share/doc/<package>/ directory, as Debian requires: copyright and the
# change log in Debian's form, changelog.gz, made from CHANGELOG.md; those
# rules are part of their components only (EXCLUDE_FROM_ALL), which cpack
# installs one by one.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ORV_KESTLE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/orv_kestle_math_c99l
    CACHE STRING "Where the CMake package files are installed, relative to the prefix")

# The package names: the runtime package is named after the soname.
set(ORV_KESTLE_RUNTIME_PACKAGE liborv-kestle-math-c99l${PROJECT_VERSION})
set(ORV_KESTLE_DEV_PACKAGE liborv-kestle-math-c99l-dev)
set(ORV_KESTLE_TOOL_PACKAGE kestle)
set(ORV_KESTLE_PYTHON_PACKAGE python3-orv-kestle-math)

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
# runs with that release only, so the package accepts its own version, or a
# version range that contains it.
configure_file(${CMAKE_CURRENT_LIST_DIR}/orv_kestle_math_c99lConfigVersion.cmake.in
  ${PROJECT_BINARY_DIR}/orv_kestle_math_c99lConfigVersion.cmake @ONLY)
install(FILES
  ${PROJECT_BINARY_DIR}/orv_kestle_math_c99lConfig.cmake
  ${PROJECT_BINARY_DIR}/orv_kestle_math_c99lConfigVersion.cmake
  DESTINATION ${ORV_KESTLE_CMAKE_DIR}
  COMPONENT dev)

# pkg-config. Installed into /usr (the Debian packages), the file names the
# prefix /usr itself, so that pkg-config leaves out the system directories it
# filters (-I/usr/include, -L/usr/lib/<triplet>); anywhere else the prefix is
# found from the file's own place, and the installed tree can be moved. The
# choice is made when installing, from the prefix of the install.
set(ORV_KESTLE_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE "${ORV_KESTLE_PC_DIR}")
  message(FATAL_ERROR "CMAKE_INSTALL_LIBDIR must be relative to the prefix for the pkg-config file")
endif()
list(TRANSFORM ORV_KESTLE_STATIC_LIBRARIES PREPEND "-l" OUTPUT_VARIABLE ORV_KESTLE_PC_LIBS_PRIVATE)
list(JOIN ORV_KESTLE_PC_LIBS_PRIVATE " " ORV_KESTLE_PC_LIBS_PRIVATE)
file(RELATIVE_PATH orv_kestle_pc_to_prefix /prefix/${ORV_KESTLE_PC_DIR} /prefix)
string(REGEX REPLACE "/$" "" orv_kestle_pc_to_prefix "${orv_kestle_pc_to_prefix}")
set(ORV_KESTLE_PC_PREFIX "\${pcfiledir}/${orv_kestle_pc_to_prefix}")
set(ORV_KESTLE_PC_PREFIX_NOTE "The prefix is found from this file's own place.")
configure_file(${CMAKE_CURRENT_LIST_DIR}/orv_kestle_math_c99l.pc.in
  ${PROJECT_BINARY_DIR}/pkgconfig/relocatable/orv_kestle_math_c99l.pc @ONLY)
set(ORV_KESTLE_PC_PREFIX "/usr")
set(ORV_KESTLE_PC_PREFIX_NOTE "Installed into /usr: pkg-config filters the system directories.")
configure_file(${CMAKE_CURRENT_LIST_DIR}/orv_kestle_math_c99l.pc.in
  ${PROJECT_BINARY_DIR}/pkgconfig/usr/orv_kestle_math_c99l.pc @ONLY)
install(CODE "
  if(CMAKE_INSTALL_PREFIX MATCHES \"^/usr/*$\")
    set(orv_kestle_pc \"${PROJECT_BINARY_DIR}/pkgconfig/usr/orv_kestle_math_c99l.pc\")
  else()
    set(orv_kestle_pc \"${PROJECT_BINARY_DIR}/pkgconfig/relocatable/orv_kestle_math_c99l.pc\")
  endif()
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${ORV_KESTLE_PC_DIR}\" TYPE FILE FILES \"\${orv_kestle_pc}\")
  " COMPONENT dev)

# The man pages (generated in man/) and their links, one per exported name;
# kestle's goes with kestle.
if(TARGET orv_kestle_manpages)
  install(DIRECTORY ${ORV_KESTLE_MAN_DIR}/man3/ DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT dev)
  if(TARGET kestle)
    install(DIRECTORY ${ORV_KESTLE_MAN_DIR}/man1/ DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT kestle)
  endif()
endif()

# The plain install's documentation directory; not under CMAKE_INSTALL_DOCDIR,
# which a parent project that included GNUInstallDirs first names after itself.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/orv_kestle_math_c99l COMPONENT doc)

# The Debian packages' share/doc/<package>/copyright (the licence in Debian's
# machine-readable form) and changelog.gz; a parent project that installs the
# library with its own files builds no packages of it.
if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()
set(ORV_KESTLE_PACKAGE_MAINTAINER "liborv_kestle_math_c99l developers <maintainers@orv-kestle.invalid>"
    CACHE STRING "Maintainer of the Debian packages and author of their change log")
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
  COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/CHANGELOG.md -DOUTPUT=${PROJECT_BINARY_DIR}/debian/changelog
          -DSOURCE=liborv-kestle-math-c99l "-DMAINTAINER=${ORV_KESTLE_PACKAGE_MAINTAINER}"
          -P ${CMAKE_CURRENT_LIST_DIR}/debian/changelog.cmake
  COMMAND gzip -9nf ${PROJECT_BINARY_DIR}/debian/changelog
  DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${CMAKE_CURRENT_LIST_DIR}/debian/changelog.cmake
  COMMENT "Writing the Debian change log from CHANGELOG.md"
  VERBATIM)
add_custom_target(orv_kestle_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog.gz)
set(orv_kestle_doc_components runtime dev)
set(orv_kestle_doc_packages ${ORV_KESTLE_RUNTIME_PACKAGE} ${ORV_KESTLE_DEV_PACKAGE})
if(TARGET kestle)
  list(APPEND orv_kestle_doc_components kestle)
  list(APPEND orv_kestle_doc_packages ${ORV_KESTLE_TOOL_PACKAGE})
endif()
# The Python package as Debian installs one for its python3: the package
# directory in /usr/lib/python3/dist-packages, its sources and stubs beside
# the extension module (no byte code: Debian's python3 writes none there),
# and the distribution's metadata beside it.
if(TARGET orv_kestle_math_core)
  set(ORV_KESTLE_PYTHON_DIR lib/python3/dist-packages/orv_kestle_math)
  install(TARGETS orv_kestle_math_core LIBRARY DESTINATION ${ORV_KESTLE_PYTHON_DIR}
    COMPONENT python EXCLUDE_FROM_ALL)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/python/src/orv_kestle_math/ DESTINATION ${ORV_KESTLE_PYTHON_DIR}
    COMPONENT python EXCLUDE_FROM_ALL
    FILES_MATCHING PATTERN "*.py" PATTERN "*.pyi" PATTERN "py.typed" PATTERN "__pycache__" EXCLUDE)
  # Its metadata (METADATA, top_level.txt), as setuptools writes it for the
  # wheel, so that importlib.metadata and pip see the distribution.
  set(orv_kestle_dist_info ${PROJECT_BINARY_DIR}/python-metadata/orv_kestle_math-${PROJECT_VERSION}.dist-info)
  add_custom_command(OUTPUT ${orv_kestle_dist_info}/METADATA
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${PROJECT_BINARY_DIR}/python-metadata
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/python-metadata
    COMMAND ${Python_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/debian/python-metadata.py ${PROJECT_BINARY_DIR}/python-metadata
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/python
    DEPENDS ${PROJECT_SOURCE_DIR}/python/setup.py ${PROJECT_SOURCE_DIR}/python/pyproject.toml
            ${PROJECT_SOURCE_DIR}/python/README.md ${PROJECT_SOURCE_DIR}/include/orv_kestle_math_c99l.h
            ${CMAKE_CURRENT_LIST_DIR}/debian/python-metadata.py
    COMMENT "Writing the Python package's metadata"
    VERBATIM)
  add_custom_target(orv_kestle_python_metadata ALL DEPENDS ${orv_kestle_dist_info}/METADATA)
  install(FILES ${orv_kestle_dist_info}/METADATA ${orv_kestle_dist_info}/top_level.txt
    DESTINATION lib/python3/dist-packages/orv_kestle_math-${PROJECT_VERSION}.dist-info
    COMPONENT python EXCLUDE_FROM_ALL)
  list(APPEND orv_kestle_doc_components python)
  list(APPEND orv_kestle_doc_packages ${ORV_KESTLE_PYTHON_PACKAGE})
endif()
foreach(component package IN ZIP_LISTS orv_kestle_doc_components orv_kestle_doc_packages)
  install(FILES ${PROJECT_BINARY_DIR}/debian/copyright ${PROJECT_BINARY_DIR}/debian/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()
