# Run by ctest before the tests (see kestrane_add_tests): lists a GoogleTest executable's suites and
# writes one ctest test per suite. A process per test spent more time starting the sanitised
# binaries (Qt, static initialisers) than running most tests; a suite is a few of them at once.
#   cmake -DEXE=<binary> -DOUT=<file> -DPREFIX=<name> -DQT=<ON|OFF> -P KestraneSuites.cmake
if(QT)
  set(ENV{QT_QPA_PLATFORM} offscreen)
endif()
execute_process(
  COMMAND "${EXE}" --gtest_list_tests
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE rc
  TIMEOUT 60)
if(NOT rc EQUAL 0)
  # A test that fails with the listing's message instead of no test at all.
  file(WRITE "${OUT}"
    "add_test([==[${PREFIX}.NOT_LISTED]==] \"${CMAKE_COMMAND}\" -E echo [==[${errors}]==])\n"
    "set_tests_properties([==[${PREFIX}.NOT_LISTED]==] PROPERTIES WILL_FAIL TRUE)\n")
  return()
endif()

set(env "")
if(QT)
  set(env "QT_QPA_PLATFORM=offscreen")
endif()
set(content "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # Suite lines start in column one and end with '.', maybe followed by a type comment.
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    string(APPEND content
      "add_test([==[${PREFIX}.${suite}]==] [==[${EXE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${PREFIX}.${suite}]==] PROPERTIES "
      "ENVIRONMENT [==[${env}]==] TIMEOUT 900)\n")
  endif()
endforeach()
file(WRITE "${OUT}" "${content}")
