# Renders a manual page as the HTML page that the Windows packages hold:
#
#   cmake -DMANDOC=mandoc -DPAGE=ko/wordfilter.1 -DLANGUAGE=ko
#         -DOUTPUT=wordfilter.ko.html -P manual_html.cmake
#
# mandoc writes the page; then, so that it reads well in a browser and in
# Notepad alike:
#
# - <html> names the page's LANGUAGE;
# - characters beyond ASCII are UTF-8 text, not &#x...; references;
# - every heading has an id, and the links to a section (.Sx) name it in
#   the same form: mandoc gives none to a heading outside ASCII, and links
#   to it as #__uXXXX_...;
# - the header names the volume as the page's ".ds doc-volume" does, which
#   mandoc ignores;
# - a Korean page breaks lines between words only (word-break: keep-all).
#
# OUTPUT is written whole or not at all, as write_output.cmake does.
foreach(variable MANDOC PAGE LANGUAGE OUTPUT)
  if(NOT ${variable})
    message(FATAL_ERROR "usage: cmake -DMANDOC=mandoc -DPAGE=PAGE -DLANGUAGE=LANGUAGE "
      "-DOUTPUT=HTML -P manual_html.cmake")
  endif()
endforeach()

# -Wwarning: a warning fails the build.
execute_process(COMMAND ${MANDOC} -Thtml -Wwarning ${PAGE}
  OUTPUT_VARIABLE html RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "mandoc -Thtml ${PAGE}: failed (${status})")
endif()

# utf8(VARIABLE HEX): VARIABLE is the UTF-8 bytes of the code point HEX.
function(utf8 variable hex)
  math(EXPR code "0x${hex}")
  if(code LESS 0x800)
    math(EXPR b1 "0xC0 | (${code} >> 6)")
    math(EXPR b2 "0x80 | (${code} & 0x3F)")
    string(ASCII ${b1} ${b2} bytes)
  elseif(code LESS 0x10000)
    math(EXPR b1 "0xE0 | (${code} >> 12)")
    math(EXPR b2 "0x80 | ((${code} >> 6) & 0x3F)")
    math(EXPR b3 "0x80 | (${code} & 0x3F)")
    string(ASCII ${b1} ${b2} ${b3} bytes)
  else()
    math(EXPR b1 "0xF0 | (${code} >> 18)")
    math(EXPR b2 "0x80 | ((${code} >> 12) & 0x3F)")
    math(EXPR b3 "0x80 | ((${code} >> 6) & 0x3F)")
    math(EXPR b4 "0x80 | (${code} & 0x3F)")
    string(ASCII ${b1} ${b2} ${b3} ${b4} bytes)
  endif()
  set(${variable} "${bytes}" PARENT_SCOPE)
endfunction()

# Character references beyond ASCII become the characters. Those within
# ASCII (<, &) stay references.
# (The list holds them without their ";", a list's separator.)
string(REGEX MATCHALL "&#x[0-9A-Fa-f]+" references "${html}")
list(REMOVE_DUPLICATES references)
foreach(reference IN LISTS references)
  string(SUBSTRING "${reference}" 3 -1 hex)
  math(EXPR code "0x${hex}")
  if(code GREATER_EQUAL 0x80)
    utf8(character ${hex})
    string(REPLACE "${reference};" "${character}" html "${html}")
  endif()
endforeach()

# Links to a section outside ASCII: #__uAC00___uAC01_ is #가각, and an "_"
# between two characters stands for a space, as in the headings' ids.
string(REGEX MATCHALL "href=\"#[^\"]*__u[0-9A-F]+_[^\"]*\"" links "${html}")
list(REMOVE_DUPLICATES links)
foreach(link IN LISTS links)
  set(target "${link}")
  string(REGEX MATCHALL "__u[0-9A-F]+_" codes "${target}")
  list(REMOVE_DUPLICATES codes)
  foreach(code IN LISTS codes)
    string(REGEX REPLACE "__u([0-9A-F]+)_" "\\1" hex "${code}")
    utf8(character ${hex})
    string(REPLACE "${code}" "${character}" target "${target}")
  endforeach()
  string(REPLACE "${link}" "${target}" html "${html}")
endforeach()

# Headings without an id get one, their text with "_" for each space, and
# a permalink, as mandoc gives the others.
string(REGEX MATCHALL "<h[12] class=\"S[hs]\">[^<]*</h[12]>" headings "${html}")
foreach(heading IN LISTS headings)
  string(REGEX REPLACE "<(h[12]) class=\"(S[hs])\">([^<]*)</h[12]>" "\\1;\\2;\\3" parts
    "${heading}")
  list(GET parts 0 tag)
  list(GET parts 1 class)
  list(GET parts 2 text)
  string(REPLACE " " "_" id "${text}")
  string(REPLACE "${heading}"
    "<${tag} class=\"${class}\" id=\"${id}\"><a class=\"permalink\" href=\"#${id}\">${text}</a></${tag}>"
    html "${html}")
endforeach()

string(REPLACE "<html>" "<html lang=\"${LANGUAGE}\">" html "${html}")

file(STRINGS ${PAGE} volume REGEX "^\\.ds doc-volume " ENCODING UTF-8)
if(volume)
  string(REGEX REPLACE "^\\.ds doc-volume " "" volume "${volume}")
  string(REGEX REPLACE "<td class=\"head-vol\">[^<]*</td>"
    "<td class=\"head-vol\">${volume}</td>" html "${html}")
endif()

if(LANGUAGE STREQUAL "ko")
  string(REPLACE "  </style>" "    body { word-break: keep-all; }\n  </style>" html "${html}")
endif()

file(WRITE "${OUTPUT}.tmp" "${html}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
