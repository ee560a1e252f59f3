# Helpers that keep every folder's CMakeLists.txt a few lines long.

function(harmolith_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wshadow=local)
  endif()
  if(HARMOLITH_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

function(harmolith_sanitize target)
  if(HARMOLITH_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                           -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# harmolith_library(NAME [DEPS dep...] [EXCLUDE file...])
# A static library of every .cpp in the current folder (not its subfolders).
function(harmolith_library name)
  cmake_parse_arguments(A "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(ex IN LISTS A_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
  endforeach()
  if(NOT sources)
    # A folder whose code has not landed yet still gives a target to depend on.
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// no sources yet\n")
    set(sources ${stub})
  endif()
  add_library(${name} STATIC ${sources} ${headers})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  harmolith_warnings(${name})
  harmolith_sanitize(${name})
endfunction()

# harmolith_tests(NAME FOLDER folder DEPS dep... [LABELS label...])
# One GoogleTest program of every *_test.cpp in tests/<folder>, with the shared test main
# (which points the settings folder at a fresh temporary folder).
function(harmolith_tests name)
  cmake_parse_arguments(A "" "FOLDER" "DEPS;LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${A_FOLDER}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE testsupport ${A_DEPS} GTest::gmock)
  harmolith_warnings(${name})
  harmolith_sanitize(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES LABELS "${A_LABELS}"
                       ENVIRONMENT "HARMOLITH_PROGRAM_DIR=${HARMOLITH_PROGRAM_DIR}")
endfunction()
