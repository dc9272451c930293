# Helpers shared by every subsystem folder.
#
#   kestrow_library(NAME SOURCES a.cpp b.cpp DEPS other_lib ...)
#   kestrow_test(NAME SOURCES a_test.cpp DEPS lib ...)        -- GoogleTest executable registered with CTest
#   kestrow_fuzzer(NAME SOURCES a_fuzz.cpp DEPS lib ...)      -- libFuzzer target, only with KESTROW_FUZZ

function(kestrow_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  # GCC 12's inliner at -O3 (the Release build type) reports std::string's own copies as overlapping
  # (-Wrestrict) and the members of a value-initialised std::optional as uninitialised: false alarms inside the
  # standard library, gone in GCC 13. Only that build type goes without these two; the default build and CI
  # keep them as errors.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-Wno-restrict -Wno-maybe-uninitialized>)
  endif()
endfunction()

function(kestrow_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    # A subsystem with headers only (so far).
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  kestrow_warnings(${name})
endfunction()

function(kestrow_test name)
  if(NOT KESTROW_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  # tests/ holds what every test may share (tests/support), included as "support/x.h".
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  kestrow_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "KESTROW_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

function(kestrow_fuzzer name)
  if(NOT KESTROW_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  kestrow_warnings(${name})
  set_property(GLOBAL APPEND PROPERTY KESTROW_FUZZERS ${name})
endfunction()

# A subsystem folder: every .cpp except *_test.cpp goes into the library kestrow_<name>, every *_test.cpp into
# the test executable <name>_tests. New files are picked up at the next build (CONFIGURE_DEPENDS).
#   kestrow_subsystem(NAME DEPS other_libs... EXCLUDE files...)
function(kestrow_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(sources)
  set(tests)
  foreach(f ${all})
    get_filename_component(base ${f} NAME)
    if(base IN_LIST ARG_EXCLUDE)
      continue()
    endif()
    if(base MATCHES "_test\\.cpp$")
      list(APPEND tests ${f})
    else()
      list(APPEND sources ${f})
    endif()
  endforeach()
  kestrow_library(kestrow_${name} SOURCES ${sources} DEPS ${ARG_DEPS})
  if(tests)
    kestrow_test(${name}_tests SOURCES ${tests} DEPS kestrow_${name} ${ARG_DEPS})
  endif()
endfunction()
