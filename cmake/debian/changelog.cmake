# Writes the Debian change log of the packages from CHANGELOG.md:
#   cmake -DINPUT=CHANGELOG.md -DOUTPUT=<file> -DSOURCE=<source package>
#         -DMAINTAINER="Name <address>" -P changelog.cmake
# Each "## VERSION (YYYY-MM-DD)" section of CHANGELOG.md becomes one entry,
# newest first as there, dated by its heading at midnight UTC: the release
# date is written there and nowhere else. Every paragraph
# and every "- " item of a section becomes one "  * " item, its words wrapped
# to 80 columns, without Markdown's backticks and with a link's text only.
foreach(var INPUT OUTPUT SOURCE MAINTAINER)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "changelog.cmake: ${var} is not set")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/civil_date.cmake)

# RFC 5322 date of YYYY-MM-DD at midnight UTC; the weekday from the days
# since 1970-01-01, a Thursday (0 = Sunday).
function(debian_date iso out)
  orv_kestle_days_from_civil("${iso}" days)
  string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" ymd "${iso}")
  math(EXPR index "1${CMAKE_MATCH_2} - 101")
  math(EXPR weekday "(${days} + 4) % 7")
  set(days Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET days ${weekday} day)
  list(GET months ${index} month)
  set(${out} "${day}, ${CMAKE_MATCH_3} ${month} ${CMAKE_MATCH_1} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

set(entries "")
set(version "")
set(item "")
set(items "")

# Appends the item being read, wrapped, to the entry's items.
macro(end_item)
  if(NOT item STREQUAL "")
    string(REGEX REPLACE "`" "" item "${item}")
    string(REGEX REPLACE "\\[([^]]*)\\]\\([^)]*\\)" "\\1" item "${item}")
    string(REGEX REPLACE "[ \t]+" ";" words "${item}")
    set(out_line "  *")
    foreach(word IN LISTS words)
      if(word STREQUAL "")
        continue()
      endif()
      string(LENGTH "${out_line} ${word}" length)
      if(length GREATER 80 AND NOT out_line STREQUAL "  *")
        string(APPEND items "${out_line}\n")
        set(out_line "    ${word}")
      else()
        string(APPEND out_line " ${word}")
      endif()
    endforeach()
    string(APPEND items "${out_line}\n")
    set(item "")
  endif()
endmacro()

# Appends the entry being read to the change log.
macro(end_entry)
  end_item()
  if(NOT version STREQUAL "")
    if(entry_date STREQUAL "")
      message(FATAL_ERROR "changelog.cmake: the heading of ${version} has no date (\"## ${version} (YYYY-MM-DD)\")")
    endif()
    if(items STREQUAL "")
      message(FATAL_ERROR "changelog.cmake: ${version} lists no change")
    endif()
    debian_date(${entry_date} when)
    if(NOT entries STREQUAL "")
      string(APPEND entries "\n")
    endif()
    string(APPEND entries "${SOURCE} (${version}) unstable; urgency=medium\n\n${items}\n -- ${MAINTAINER}  ${when}\n")
  endif()
  set(items "")
endmacro()

# The lines as a list: a semicolon in the text stands as a placeholder until
# the file is written, so that it separates no list elements.
file(READ ${INPUT} text)
string(REPLACE ";" "@semicolon@" text "${text}")
string(REPLACE "\n" ";" lines "${text}")
foreach(line IN LISTS lines)
  # The macros' regular expressions overwrite CMAKE_MATCH_n: each match is
  # kept before they run.
  if(line MATCHES "^## +([0-9][0-9.]*[0-9])( +\\(?([0-9-]+)\\)?)?[ \t]*$")
    set(next_version ${CMAKE_MATCH_1})
    set(next_date "${CMAKE_MATCH_3}")
    end_entry()
    set(version ${next_version})
    set(entry_date "${next_date}")
  elseif(version STREQUAL "" OR line MATCHES "^#")
    # The title, or a heading within a section: not part of any item.
    end_item()
  elseif(line MATCHES "^[ \t]*$")
    end_item()
  elseif(line MATCHES "^[-*] +(.*)$")
    set(next_item "${CMAKE_MATCH_1}")
    end_item()
    set(item "${next_item}")
  else()
    string(STRIP "${line}" line)
    string(APPEND item " ${line}")
  endif()
endforeach()
end_entry()
if(entries STREQUAL "")
  message(FATAL_ERROR "changelog.cmake: ${INPUT} has no '## VERSION' section")
endif()
string(REPLACE "@semicolon@" ";" entries "${entries}")
file(WRITE ${OUTPUT} "${entries}")
