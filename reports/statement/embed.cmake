# Writes OUTPUT, a C++ source whose extrato_ordem_venda::Definicao() returns
# the text of the report definition INPUT.
file(READ ${INPUT} text)
if(text MATCHES "\\)ostrtm\"")
  message(FATAL_ERROR "${INPUT} holds the raw-string delimiter")
endif()
set(out "// Generated from U_RExtratoOrdemVenda.rtm; do not edit.\n#include \"U_RExtratoOrdemVenda.h\"\n\n")
string(APPEND out "const char* extrato_ordem_venda::Definicao() {\n  return R\"ostrtm(${text})ostrtm\";\n}\n")
file(WRITE ${OUTPUT}.tmp "${out}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
