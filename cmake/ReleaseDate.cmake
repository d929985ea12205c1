# The release date, written once: in the heading of the release's section of
# CHANGELOG.md ("## 1.57.0 (2026-12-21)"). The man pages' footer and the
# Debian change log take it from here; the build stops when the release has
# no dated section.
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md orv_kestle_release_heading
     REGEX "^## +${PROJECT_VERSION} +\\([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]\\)[ \t]*$")
if(NOT orv_kestle_release_heading MATCHES "\\(([0-9-]+)\\)")
  message(FATAL_ERROR "CHANGELOG.md has no heading \"## ${PROJECT_VERSION} (YYYY-MM-DD)\" giving the release date")
endif()
set(ORV_KESTLE_RELEASE_DATE ${CMAKE_MATCH_1})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
