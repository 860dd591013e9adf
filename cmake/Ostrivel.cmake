# Build helpers shared by every area.
#
# ost_warnings(target)      our warning set (errors when OST_WERROR is on)
# ost_add_test(NAME n LABELS l... SOURCES s... LIBS t...)
#                           one GoogleTest executable registered with ctest
# ost_add_benchmark(NAME n SOURCES s... LIBS t...)
#                           one Google Benchmark executable (not run by ctest)
# ost_add_areas(dir...)     add_subdirectory for each dir that has a CMakeLists.txt

function(ost_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(OST_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

function(ost_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "LABELS;SOURCES;LIBS" ${ARGN})
  if(NOT OST_BUILD_TESTS)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  ost_warnings(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

function(ost_add_benchmark)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT OST_BUILD_BENCHMARKS OR NOT benchmark_FOUND)
    return()
  endif()
  add_executable(${B_NAME} ${B_SOURCES})
  ost_warnings(${B_NAME})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()

# The glob makes the build re-run CMake when an area gains or loses its
# CMakeLists.txt, so an incremental build picks up a new area.
macro(ost_add_areas)
  foreach(area ${ARGN})
    file(GLOB _ost_area_probe CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/CMakeLists.txt)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/CMakeLists.txt)
      add_subdirectory(${area})
    endif()
  endforeach()
endmacro()

# A report definition compiled in: generates, in the current binary folder,
# <NAME>_definition.cpp whose FUNCTION() (declared in HEADER) returns the
# text of the current source folder's <NAME>.rtm, and sets OUTPUT_VAR to it.
function(ost_embed_definition OUTPUT_VAR NAME HEADER FUNCTION)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${NAME}_definition.cpp)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_CURRENT_SOURCE_DIR}/${NAME}.rtm -DOUTPUT=${output}
            -DHEADER=${HEADER} -DFUNCTION=${FUNCTION}
            -P ${PROJECT_SOURCE_DIR}/cmake/embed_definition.cmake
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${NAME}.rtm
            ${PROJECT_SOURCE_DIR}/cmake/embed_definition.cmake
    COMMENT "Embedding the report definition ${NAME}.rtm")
  set(${OUTPUT_VAR} ${output} PARENT_SCOPE)
endfunction()
