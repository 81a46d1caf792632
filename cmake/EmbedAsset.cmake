# cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DSYMBOL=<name> -DPLACEMENT=<page|script|style> -P EmbedAsset.cmake
# Writes a C++ source whose function quorvix::viewer::assets::<SYMBOL>() returns the file's bytes.
# Scripts and the stylesheet are placed inline in the page, so text that would end or disturb
# their element fails the build here rather than breaking pages later. Non-ASCII characters are
# written as escapes (see AsciiEscapes.cmake).
include("${CMAKE_CURRENT_LIST_DIR}/AsciiEscapes.cmake")
file(READ "${INPUT}" text)
string(TOLOWER "${text}" lowered)
if(NOT PLACEMENT STREQUAL "page")
  foreach(forbidden "</script" "<!--")
    string(FIND "${lowered}" "${forbidden}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${INPUT} contains \"${forbidden}\", which would break its inline element")
    endif()
  endforeach()
endif()
if(PLACEMENT STREQUAL "style")
  string(FIND "${lowered}" "</style" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${INPUT} contains \"</style\", which would end its inline element")
  endif()
endif()

file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
if(hex_length EQUAL 0)
  set(bytes "0")
  set(size 0)
else()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  ascii_escapes(bytes "${PLACEMENT}" "${INPUT}")
  # Each byte is "0xNN," in the list.
  string(LENGTH "${bytes}" bytes_length)
  math(EXPR size "${bytes_length} / 5")
endif()
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT}; do not edit.\n"
  "#include <string_view>\n"
  "namespace quorvix::viewer::assets {\n"
  "namespace { const unsigned char bytes[] = {${bytes}}; }\n"
  "std::string_view ${SYMBOL}() { return {reinterpret_cast<const char*>(bytes), ${size}}; }\n"
  "}  // namespace quorvix::viewer::assets\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
