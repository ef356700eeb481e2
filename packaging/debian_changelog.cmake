# Writes CHANGELOG.md in the format of a Debian changelog, which is what
# /usr/share/doc/<package>/changelog.gz of a native package must hold:
#   cmake -DIN=CHANGELOG.md -DOUT=changelog -DPACKAGE=quillovar -DMAINTAINER="..." -P debian_changelog.cmake
# Each "## VERSION - YYYY-MM-DD" section becomes an entry; its paragraphs and
# "- " items become "  * " items, their wrapped lines indented to match.
foreach(_var IN ITEMS IN OUT PACKAGE MAINTAINER)
  if(NOT DEFINED ${_var})
    message(FATAL_ERROR "debian_changelog.cmake needs -D${_var}=...")
  endif()
endforeach()

file(STRINGS "${IN}" _lines ENCODING UTF-8)
set(_out "")
set(_version "")
set(_date "")
set(_item "")

# The trailer line of an entry, dated as dpkg wants it (RFC 5322).
function(_trailer date result)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C date -u -R -d "${date} 12:00" OUTPUT_VARIABLE _when
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _failed)
  if(_failed OR NOT _when)
    message(FATAL_ERROR "cannot read the date '${date}' in ${IN}")
  endif()
  set(${result} "\n -- ${MAINTAINER}  ${_when}\n\n" PARENT_SCOPE)
endfunction()

macro(_end_item)
  if(NOT _item STREQUAL "")
    string(APPEND _out "  * ${_item}\n")
    set(_item "")
  endif()
endmacro()

macro(_end_entry)
  _end_item()
  if(NOT _version STREQUAL "")
    _trailer("${_date}" _t)
    string(APPEND _out "${_t}")
  endif()
endmacro()

foreach(_line IN LISTS _lines)
  if(_line MATCHES "^## ([0-9][^ ]*) - ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])$")
    _end_entry()
    set(_version "${CMAKE_MATCH_1}")
    set(_date "${CMAKE_MATCH_2}")
    string(APPEND _out "${PACKAGE} (${_version}) unstable; urgency=medium\n\n")
  elseif(_version STREQUAL "")
    # The title and the words before the first version.
  elseif(_line MATCHES "^[ \t]*$")
    _end_item()
  elseif(_line MATCHES "^- (.*)$")
    _end_item()
    set(_item "${CMAKE_MATCH_1}")
  elseif(_line MATCHES "^[ \t]+(.*)$" AND NOT _item STREQUAL "")
    string(APPEND _item "\n    ${CMAKE_MATCH_1}")
  elseif(_item STREQUAL "")
    set(_item "${_line}")
  else()
    string(APPEND _item "\n    ${_line}")
  endif()
endforeach()
_end_entry()

if(_out STREQUAL "")
  message(FATAL_ERROR "${IN} has no '## VERSION - DATE' section")
endif()
string(REGEX REPLACE "\n\n$" "\n" _out "${_out}")
file(WRITE "${OUT}" "${_out}")
