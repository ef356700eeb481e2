# Finishes the site laid out in SITE_DIR:
# - index.html takes style.css and app.js in, so that the first surge waits
#   for no request but the module's and the list's;
# - sw.js is written from sw.js.in with the list of every file of the site
#   and a version made from their contents, so that a changed file makes a
#   new cache.
#   cmake -DSITE_DIR=... -P site.cmake
file(READ ${SITE_DIR}/index.html _page)
foreach(_part IN ITEMS "style.css|<link rel=\"stylesheet\" href=\"style.css\">|style"
                       "app.js|<script src=\"app.js\"></script>|script")
  string(REPLACE "|" ";" _part "${_part}")
  list(GET _part 0 _file)
  list(GET _part 1 _tag)
  list(GET _part 2 _element)
  file(READ ${SITE_DIR}/${_file} _text)
  string(FIND "${_page}" "${_tag}" _at)
  string(FIND "${_text}" "</${_element}" _closing)
  if(_at EQUAL -1 OR NOT _closing EQUAL -1)
    message(FATAL_ERROR "${_file} cannot be taken into index.html")
  endif()
  string(REPLACE "${_tag}" "<${_element}>
${_text}</${_element}>" _page "${_page}")
  file(REMOVE ${SITE_DIR}/${_file})
endforeach()
file(WRITE ${SITE_DIR}/index.html "${_page}")
file(GLOB _files RELATIVE ${SITE_DIR} ${SITE_DIR}/*)
# The page is kept once, as ./ (sw.js answers navigations to it with it).
list(REMOVE_ITEM _files sw.js sw.js.in index.html)
list(SORT _files)
set(_list "")
file(SHA256 ${SITE_DIR}/index.html _h)
set(_hashes "index.html:${_h}\n")
foreach(_f IN LISTS _files)
  file(SHA256 ${SITE_DIR}/${_f} _h)
  string(APPEND _hashes "${_f}:${_h}\n")
  string(APPEND _list "  './${_f}',\n")
endforeach()
string(SHA256 _version "${_hashes}")
string(SUBSTRING ${_version} 0 16 QUILLOVAR_CACHE_VERSION)
set(QUILLOVAR_CACHE_FILES "  './',\n${_list}")
configure_file(${SITE_DIR}/sw.js.in ${SITE_DIR}/sw.js @ONLY)
file(REMOVE ${SITE_DIR}/sw.js.in)
