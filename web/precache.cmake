# Writes the service worker into the site: sw.js.in with the list of every
# file of the site and a version made from their contents, so that a changed
# file makes a new cache.
#   cmake -DSITE_DIR=... -P precache.cmake
file(GLOB _files RELATIVE ${SITE_DIR} ${SITE_DIR}/*)
list(REMOVE_ITEM _files sw.js sw.js.in)
list(SORT _files)
set(_hashes "")
set(_list "")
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
