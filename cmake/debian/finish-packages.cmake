# Run by cpack once it has written the packages (CPACK_POST_BUILD_SCRIPTS),
# with CPACK_PACKAGE_FILES naming them. It finishes each Debian package in the
# two ways CPack's DEB generator cannot express, and rebuilds it with dpkg-deb:
#   - the Multi-Arch field, from CPACK_ORV_KESTLE_MULTI_ARCH (a list of
#     PACKAGE=VALUE items);
#   - no postinst or postrm: for a package with a shared object under
#     /usr/lib, CPack writes scripts that only call ldconfig, which the
#     package's "activate-noawait ldconfig" trigger does in their place.
#     Scripts with anything else in them stop the build.
find_program(ORV_KESTLE_DPKG_DEB dpkg-deb)
if(NOT ORV_KESTLE_DPKG_DEB)
  message(FATAL_ERROR "finish-packages: dpkg-deb (package dpkg) is needed to finish the Debian packages")
endif()

foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  set(dir "${deb}.contents")
  file(REMOVE_RECURSE "${dir}")
  execute_process(COMMAND ${ORV_KESTLE_DPKG_DEB} --raw-extract "${deb}" "${dir}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "finish-packages: dpkg-deb cannot unpack ${deb}")
  endif()

  file(READ "${dir}/DEBIAN/control" control)
  if(NOT control MATCHES "(^|\n)Package: ([^\n]+)")
    message(FATAL_ERROR "finish-packages: ${deb} has no Package field")
  endif()
  set(package "${CMAKE_MATCH_2}")
  foreach(item IN LISTS CPACK_ORV_KESTLE_MULTI_ARCH)
    if(item MATCHES "^([^=]+)=(.+)$" AND CMAKE_MATCH_1 STREQUAL package)
      set(multi_arch "${CMAKE_MATCH_2}")
      # The fields stay in CPack's alphabetical order.
      string(REGEX REPLACE "(^|\n)Package: " "\\1Multi-Arch: ${multi_arch}\nPackage: " control "${control}")
      file(WRITE "${dir}/DEBIAN/control" "${control}")
    endif()
  endforeach()

  foreach(script postinst postrm)
    if(EXISTS "${dir}/DEBIAN/${script}")
      file(READ "${dir}/DEBIAN/${script}" text)
      string(REGEX REPLACE "#![^\n]*\n|set -e\n|if \\[ \"\\$1\" = \"[a-z]+\" \\]; then\n|[ \t]*ldconfig\n|fi\n|[ \t\n]" ""
             rest "${text}")
      if(NOT rest STREQUAL "")
        message(FATAL_ERROR "finish-packages: the ${script} of ${package} does more than call ldconfig:\n${text}")
      endif()
      file(REMOVE "${dir}/DEBIAN/${script}")
    endif()
  endforeach()

  execute_process(COMMAND ${ORV_KESTLE_DPKG_DEB} --root-owner-group --build "${dir}" "${deb}"
                  RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "finish-packages: dpkg-deb cannot rebuild ${deb}")
  endif()
  file(REMOVE_RECURSE "${dir}")
endforeach()
