# Finishes the site laid out in SITE_DIR:
# - the page's script, app.js, is written from its parts in SCRIPTS_DIR;
# - index.html takes style.css, the module's script and app.js in, so that
#   the first surge waits for no request but the WebAssembly's and the
#   list's, and the WebAssembly is asked for as soon as the page's head is
#   read (app.js goes in without its comment lines, blank lines and
#   indents);
# - index.html gets a content security policy that allows its own files and
#   those inline parts, by their sha256 (serve.mjs sends it as a header);
# - the tools, quillovar-tools.js and .wasm, are named after their contents
#   (quillovar-tools-HASH.js and .wasm), and the page and sw.js name them so;
# - sw.js is written from sw.js.in with the list of every file of the site
#   and a version made from their contents, so that a changed file makes a
#   new cache.
#   cmake -DSITE_DIR=... -DSCRIPTS_DIR=... -P site.cmake
cmake_minimum_required(VERSION 3.25)

# The page's script is its parts, each a job of its own, in this order in
# one function that they share: the first gives the others the page's
# elements, the last is the controller that wires them all and starts the
# page.  Every part is named here, and every part here is in SCRIPTS_DIR.
set(_parts messages settings module sound run history runs clipboard lists tables startup awake offline rules main)
list(TRANSFORM _parts APPEND .js OUTPUT_VARIABLE _named)
file(GLOB _found RELATIVE ${SCRIPTS_DIR} ${SCRIPTS_DIR}/*.js)
list(SORT _named)
list(SORT _found)
if(NOT _named STREQUAL _found)
  message(FATAL_ERROR "The page's script is made of ${_named}, but ${SCRIPTS_DIR} holds ${_found}")
endif()
# The tools go by a name of their build's, quillovar-tools-HASH.js and
# .wasm, so that a page only ever runs the tools of its own build: a page
# left open across an update finds none of the new build's under the name
# it knows.
file(SHA256 ${SITE_DIR}/quillovar-tools.js _tools_js)
file(SHA256 ${SITE_DIR}/quillovar-tools.wasm _tools_wasm)
string(SHA256 _tools "${_tools_js}${_tools_wasm}")
string(SUBSTRING ${_tools} 0 16 _tools)
set(QUILLOVAR_TOOLS quillovar-tools-${_tools})
file(READ ${SITE_DIR}/quillovar-tools.js _text)
string(FIND "${_text}" "quillovar-tools.wasm" _at)
if(_at EQUAL -1)
  message(FATAL_ERROR "quillovar-tools.js does not name quillovar-tools.wasm")
endif()
string(REPLACE "quillovar-tools.wasm" "${QUILLOVAR_TOOLS}.wasm" _text "${_text}")
file(WRITE ${SITE_DIR}/${QUILLOVAR_TOOLS}.js "${_text}")
file(RENAME ${SITE_DIR}/quillovar-tools.wasm ${SITE_DIR}/${QUILLOVAR_TOOLS}.wasm)
file(REMOVE ${SITE_DIR}/quillovar-tools.js)

set(_script "'use strict';\n(() => {\n")
foreach(_part IN LISTS _parts)
  file(READ ${SCRIPTS_DIR}/${_part}.js _text)
  string(APPEND _script "${_text}")
endforeach()
string(APPEND _script "})();\n")
string(FIND "${_script}" "const TOOLS = 'quillovar-tools.js';" _at)
if(_at EQUAL -1)
  message(FATAL_ERROR "The page's script does not name quillovar-tools.js")
endif()
string(REPLACE "const TOOLS = 'quillovar-tools.js';" "const TOOLS = '${QUILLOVAR_TOOLS}.js';" _script "${_script}")
file(WRITE ${SITE_DIR}/app.js "${_script}")

file(READ ${SITE_DIR}/index.html _page)
foreach(_part IN ITEMS "style.css|<link rel=\"stylesheet\" href=\"style.css\">|style"
                       "quillovar.js|<script src=\"quillovar.js\"></script>|script"
                       "app.js|<script src=\"app.js\"></script>|script")
  string(REPLACE "|" ";" _part "${_part}")
  list(GET _part 0 _file)
  list(GET _part 1 _tag)
  list(GET _part 2 _element)
  file(READ ${SITE_DIR}/${_file} _text)
  if(_file STREQUAL "app.js")
    # The script goes in without its comment lines, blank lines and
    # indents, which the first load would carry for no one (it holds no
    # text that spans lines).
    string(REGEX REPLACE "\n[ ]*//[^\n]*" "" _text "\n${_text}")
    string(REGEX REPLACE "\n[ ]+" "\n" _text "${_text}")
    string(REGEX REPLACE "\n\n+" "\n" _text "${_text}")
    string(REGEX REPLACE "^\n" "" _text "${_text}")
  endif()
  string(FIND "${_page}" "${_tag}" _at)
  string(FIND "${_text}" "</${_element}" _closing)
  if(_at EQUAL -1 OR NOT _closing EQUAL -1)
    message(FATAL_ERROR "${_file} cannot be taken into index.html")
  endif()
  string(REPLACE "${_tag}" "<${_element}>
${_text}</${_element}>" _page "${_page}")
  file(REMOVE ${SITE_DIR}/${_file})
endforeach()

# The content security policy: the page runs its own files, the
# scripts and the style written into it (by their sha256), and WebAssembly;
# nothing else.  It goes into the page, and serve.mjs sends it as a header.
function(hex_to_base64 hex out)
  set(_alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
  string(LENGTH "${hex}" _n)
  set(_result "")
  set(_i 0)
  while(_i LESS _n)
    math(EXPR _left "${_n} - ${_i}")
    if(_left GREATER_EQUAL 6)
      string(SUBSTRING "${hex}" ${_i} 6 _chunk)
      set(_chars 4)
    elseif(_left EQUAL 4)
      string(SUBSTRING "${hex}" ${_i} 4 _chunk)
      string(APPEND _chunk "00")
      set(_chars 3)
    else()
      string(SUBSTRING "${hex}" ${_i} 2 _chunk)
      string(APPEND _chunk "0000")
      set(_chars 2)
    endif()
    math(EXPR _bits "0x${_chunk}")
    foreach(_shift 18 12 6 0)
      if(_chars GREATER 0)
        math(EXPR _at "(${_bits} >> ${_shift}) & 63")
        string(SUBSTRING "${_alphabet}" ${_at} 1 _char)
        string(APPEND _result "${_char}")
      else()
        string(APPEND _result "=")
      endif()
      math(EXPR _chars "${_chars} - 1")
    endforeach()
    math(EXPR _i "${_i} + 6")
  endwhile()
  set(${out} "${_result}" PARENT_SCOPE)
endfunction()

# The 'sha256-...' sources of every inline <script> or <style> element (those
# written without attributes) of the page held in the variable page_var (by
# name: the text holds semicolons).
function(inline_hashes page_var element out)
  set(_sources "")
  set(_rest "${${page_var}}")
  while(TRUE)
    string(FIND "${_rest}" "<${element}>" _open)
    if(_open EQUAL -1)
      break()
    endif()
    string(LENGTH "<${element}>" _tag)
    math(EXPR _from "${_open} + ${_tag}")
    string(SUBSTRING "${_rest}" ${_from} -1 _rest)
    string(FIND "${_rest}" "</${element}>" _close)
    string(SUBSTRING "${_rest}" 0 ${_close} _text)
    string(SHA256 _hex "${_text}")
    hex_to_base64(${_hex} _hash)
    string(APPEND _sources " 'sha256-${_hash}'")
    string(SUBSTRING "${_rest}" ${_close} -1 _rest)
  endwhile()
  set(${out} "${_sources}" PARENT_SCOPE)
endfunction()

inline_hashes(_page script _scripts)
inline_hashes(_page style _styles)
set(_policy "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'${_scripts}; style-src${_styles}; \
img-src 'self'; connect-src 'self'; manifest-src 'self'; worker-src 'self'; base-uri 'none'; form-action 'none'")
set(_meta "<meta charset=\"utf-8\">")
string(FIND "${_page}" "${_meta}" _at)
if(_at EQUAL -1 OR _policy MATCHES "\"")
  message(FATAL_ERROR "The content security policy cannot be written into index.html")
endif()
string(REPLACE "${_meta}" "${_meta}
<meta http-equiv=\"Content-Security-Policy\" content=\"${_policy}\">" _page "${_page}")
file(WRITE ${SITE_DIR}/index.html "${_page}")
file(GLOB _files RELATIVE ${SITE_DIR} ${SITE_DIR}/*)
# The page is kept once, as ./ (sw.js answers navigations to it with it).
# The install's icons and screenshots are left to the install, which fetches
# them once: the page itself never shows them, and the offline copy needs
# none of them.
list(REMOVE_ITEM _files sw.js sw.js.in index.html icon-192.png icon-512.png icon-maskable-512.png web-phone.png
     web-wide.png)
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
