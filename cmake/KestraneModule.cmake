# Helpers that give every module the same shape:
#   src/<m>/include/<m>/*.h   public headers, included as "<m>/file.h"
#   src/<m>/*.cpp             sources and private headers
#   src/<m>/tests/            its tests
#
# kestrane_add_module(<name> [HEADLESS] SOURCES ... [DEPS ...])
#   HEADLESS marks a library that must never link Qt (checked at the end of configure).
# kestrane_add_tests(<name> SOURCES ... [DEPS ...] [QT])
#   A GoogleTest executable registered with ctest, a test per suite; QT adds Qt Test and runs
#   offscreen.

set_property(GLOBAL PROPERTY KESTRANE_HEADLESS_TARGETS "")
set(KESTRANE_SUITES_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/KestraneSuites.cmake")

function(kestrane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
endfunction()

# Test and benchmark programs' own code in the sanitizer build: without optimisation, and without
# UndefinedBehaviorSanitizer's checks of every pointer use (null, alignment, object size, vptr),
# which more than double its compile time. It is most of the build and little of the run time;
# the libraries under test keep every check, and AddressSanitizer still watches the programs' own
# memory use.
function(kestrane_own_code_of_checks target)
  target_compile_options(${target} PRIVATE
    $<$<CONFIG:Debug>:-O0 -fno-sanitize=vptr,alignment,null,object-size>)
endfunction()

# A libFuzzer target (the "fuzz" preset, clang): kestrane_add_fuzzer(<name> SOURCE <file> DEPS ...).
function(kestrane_add_fuzzer name)
  cmake_parse_arguments(F "" "SOURCE" "DEPS" ${ARGN})
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KESTRANE_FUZZ needs clang (libFuzzer); use the \"fuzz\" preset.")
  endif()
  add_executable(${name} ${F_SOURCE})
  target_link_libraries(${name} PRIVATE ${F_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  kestrane_warnings(${name})
endfunction()

function(kestrane_add_module name)
  cmake_parse_arguments(ARG "HEADLESS" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name}
    PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  kestrane_warnings(${name})
  if(ARG_HEADLESS)
    set_property(GLOBAL APPEND PROPERTY KESTRANE_HEADLESS_TARGETS ${name})
  endif()
endfunction()

function(kestrane_add_tests name)
  if(NOT KESTRANE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "QT" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    KESTRANE_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    KESTRANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  kestrane_warnings(${name})
  kestrane_own_code_of_checks(${name})
  # Test files share most of their headers (GoogleTest, Qt, the module's own): compiled eight at
  # a time, each header is parsed and its inline code emitted once per batch instead of per file.
  # Each test file keeps its names in `namespace KESTRANE_UNITY_ID { ... }`, a namespace of its
  # own in a batch and an anonymous one when compiled alone.
  if(KESTRANE_UNITY_TESTS)
    set_target_properties(${name} PROPERTIES
      UNITY_BUILD ON
      UNITY_BUILD_BATCH_SIZE 8
      UNITY_BUILD_UNIQUE_ID KESTRANE_UNITY_ID)
  else()
    target_compile_definitions(${name} PRIVATE KESTRANE_UNITY_ID=)
  endif()
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE Qt6::Test)
  endif()
  # One ctest test per GoogleTest suite, listed when ctest starts (so a rebuilt binary's new
  # suites are found without configuring again).
  set(_suites "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake")
  set(_include "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
  file(GENERATE OUTPUT "${_include}" CONTENT
"if(EXISTS \"$<TARGET_FILE:${name}>\")
  if(NOT EXISTS \"${_suites}\" OR NOT \"${_suites}\" IS_NEWER_THAN \"$<TARGET_FILE:${name}>\")
    execute_process(COMMAND \"${CMAKE_COMMAND}\" -DEXE=$<TARGET_FILE:${name}> -DOUT=${_suites}
                            -DPREFIX=${name} -DQT=${ARG_QT} -P \"${KESTRANE_SUITES_SCRIPT}\")
  endif()
  include(\"${_suites}\")
else()
  add_test(${name}.NOT_BUILT ${name}.NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_include}")
endfunction()

# Collects every library a target links, directly or through other targets.
function(_kestrane_collect_links target out)
  set(_seen "")
  set(_todo ${target})
  while(_todo)
    list(POP_FRONT _todo _t)
    if(_t IN_LIST _seen)
      continue()
    endif()
    list(APPEND _seen ${_t})
    if(TARGET ${_t})
      get_target_property(_type ${_t} TYPE)
      set(_libs "")
      if(NOT _type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(_l ${_t} LINK_LIBRARIES)
        if(_l)
          list(APPEND _libs ${_l})
        endif()
      endif()
      get_target_property(_il ${_t} INTERFACE_LINK_LIBRARIES)
      if(_il)
        list(APPEND _libs ${_il})
      endif()
      foreach(_lib ${_libs})
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _lib "${_lib}")
        list(APPEND _todo ${_lib})
      endforeach()
    endif()
  endwhile()
  set(${out} ${_seen} PARENT_SCOPE)
endfunction()

function(kestrane_check_headless)
  get_property(_targets GLOBAL PROPERTY KESTRANE_HEADLESS_TARGETS)
  foreach(_t ${_targets})
    _kestrane_collect_links(${_t} _links)
    foreach(_l ${_links})
      if(_l MATCHES "^Qt[56]?::" OR _l MATCHES "Qt6(Core|Gui|Widgets)")
        message(FATAL_ERROR "Headless target '${_t}' links '${_l}': "
                            "only the widget layers (charts, *_ui, app) may use Qt.")
      endif()
    endforeach()
  endforeach()
endfunction()
