# Run by cpack once it has written the packages (CPACK_POST_BUILD_SCRIPTS),
# with CPACK_PACKAGE_FILES naming them. It finishes each Debian package in the
# two ways CPack's DEB generator cannot express, and rebuilds it with dpkg-deb:
#   - the Multi-Arch field, from CPACK_ORV_KESTLE_MULTI_ARCH (a list of
#     PACKAGE=VALUE items);
#   - no postinst or postrm: for a package with a shared object under
#     /usr/lib, CPack writes scripts that only call ldconfig, which the
#     package's "activate-noawait ldconfig" trigger does in their place.
#     Scripts with anything else in them stop the build.
# Every file of a package gets the time SOURCE_DATE_EPOCH, and dpkg-deb
# writes the members sorted, owned by root:root, with the ar members' times
# and its clamp of the tar members' times at SOURCE_DATE_EPOCH too: a package
# is the same bytes from the same commit, whenever and wherever it is built.
# SOURCE_DATE_EPOCH is the environment's when set, else the date of the commit
# checked out (git log -1 --format=%ct), else, outside a git
# checkout, midnight UTC of the release date (CPACK_ORV_KESTLE_RELEASE_DATE).
include(${CMAKE_CURRENT_LIST_DIR}/civil_date.cmake)

find_program(ORV_KESTLE_DPKG_DEB dpkg-deb)
if(NOT ORV_KESTLE_DPKG_DEB)
  message(FATAL_ERROR "finish-packages: dpkg-deb (package dpkg) is needed to finish the Debian packages")
endif()

if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(source_date_epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
  set(source_date_epoch "")
  if(EXISTS "${CPACK_ORV_KESTLE_SOURCE_DIR}/.git")
    execute_process(COMMAND git -C "${CPACK_ORV_KESTLE_SOURCE_DIR}" log -1 --format=%ct
                    OUTPUT_VARIABLE source_date_epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT source_date_epoch MATCHES "^[0-9]+$")
    if(NOT CPACK_ORV_KESTLE_RELEASE_DATE)
      message(FATAL_ERROR "finish-packages: no SOURCE_DATE_EPOCH, no git commit and no release date")
    endif()
    orv_kestle_days_from_civil("${CPACK_ORV_KESTLE_RELEASE_DATE}" days)
    math(EXPR source_date_epoch "${days} * 86400")
  endif()
endif()
if(NOT source_date_epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "finish-packages: SOURCE_DATE_EPOCH '${source_date_epoch}' is not a number of seconds")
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

  execute_process(COMMAND find "${dir}" -exec touch -h -d @${source_date_epoch} {} +
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "finish-packages: cannot set the times of ${dir}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${source_date_epoch}
                          ${ORV_KESTLE_DPKG_DEB} --root-owner-group --build "${dir}" "${deb}"
                  RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "finish-packages: dpkg-deb cannot rebuild ${deb}")
  endif()
  file(REMOVE_RECURSE "${dir}")
endforeach()
