# ost_soname(<variable> <library file>): the soname of a shared library
# found at configure time, for code that loads it itself on first use
# (rtl/shared_library.h) instead of linking it. Fails when the file has none.
find_program(OST_READELF NAMES readelf REQUIRED)
function(ost_soname variable library)
  execute_process(COMMAND ${OST_READELF} -d ${library} OUTPUT_VARIABLE dynamic
                  RESULT_VARIABLE status ERROR_QUIET)
  if(status EQUAL 0 AND dynamic MATCHES "Library soname: \\[([^]]+)\\]")
    set(${variable} ${CMAKE_MATCH_1} PARENT_SCOPE)
  else()
    message(FATAL_ERROR "${library} names no soname")
  endif()
endfunction()
