# tarvell_add_test: one GoogleTest program, declared the same way in every
# folder of tests.
#
#   tarvell_add_test(NAME SOURCES file...
#     [LINKS library...]        what the tests link (GoogleTest's main is added)
#     [RUNS target...]          built programs or files the tests run or read
#     [DEFINITIONS NAME=VALUE...]
#     [TIMEOUT seconds]         for each test, when longer than ctest's own
#     [IN_WINDOW])              the tests open windows on a private X server:
#                               the sanitizers' leak check off for the
#                               programs they start, and time to list them
#
# The tests are found by gtest_discover_tests, each named
# Suite.Test (parameters as numbers).
function(tarvell_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 TEST "IN_WINDOW" "TIMEOUT" "SOURCES;LINKS;RUNS;DEFINITIONS")
  if(TEST_UNPARSED_ARGUMENTS OR NOT TEST_SOURCES)
    message(FATAL_ERROR "tarvell_add_test(${name}): SOURCES needed; not understood: ${TEST_UNPARSED_ARGUMENTS}")
  endif()
  add_executable(${name} ${TEST_SOURCES})
  target_link_libraries(${name} PRIVATE ${TEST_LINKS} GTest::gtest_main)
  if(TEST_DEFINITIONS)
    target_compile_definitions(${name} PRIVATE ${TEST_DEFINITIONS})
  endif()
  if(TEST_RUNS)
    add_dependencies(${name} ${TEST_RUNS})
  endif()
  set(properties "")
  set(discovery "")
  if(TEST_TIMEOUT)
    list(APPEND properties TIMEOUT ${TEST_TIMEOUT})
  endif()
  if(TEST_IN_WINDOW)
    list(APPEND properties ENVIRONMENT "${TARVELL_WINDOW_LEAK_OPTIONS}")
    set(discovery DISCOVERY_TIMEOUT 30)
  endif()
  if(properties)
    gtest_discover_tests(${name} NO_PRETTY_VALUES PROPERTIES ${properties} ${discovery})
  else()
    gtest_discover_tests(${name} NO_PRETTY_VALUES ${discovery})
  endif()
endfunction()
