# Writes OUTPUT, a C++ source whose FUNCTION() (declared in HEADER) returns
# the text of the report definition INPUT, so a report's layout is compiled
# into the library that prints it.
file(READ ${INPUT} text)
if(text MATCHES "\\)ostrtm\"")
  message(FATAL_ERROR "${INPUT} holds the raw-string delimiter")
endif()
get_filename_component(name ${INPUT} NAME)
set(out "// Generated from ${name}; do not edit.\n#include \"${HEADER}\"\n\n")
string(APPEND out "const char* ${FUNCTION}() {\n  return R\"ostrtm(${text})ostrtm\";\n}\n")
file(WRITE ${OUTPUT}.tmp "${out}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
