# cmake -DCTEST=<ctest> -DBUILD_DIR=<build tree> -P check_test_names.cmake
# Fails, naming them, on ctests whose names do not name their row: gtest's
# printout of the row ("# GetParam() = 24-byte object <F0-26 ...>", bytes of
# memory that differ from build to build), or the row's place alone (.../3),
# which moves when a row is added above it.
execute_process(COMMAND ${CTEST} -N --test-dir ${BUILD_DIR}
  RESULT_VARIABLE status OUTPUT_VARIABLE listing ERROR_VARIABLE listing)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest -N could not list the tests:\n${listing}")
endif()
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]*" tests "${listing}")
if(NOT tests)
  message(FATAL_ERROR "ctest -N listed no test:\n${listing}")
endif()
set(bad)
foreach(test IN LISTS tests)
  string(REGEX REPLACE "^Test +#[0-9]+: " "" name "${test}")
  if(name MATCHES "GetParam|-byte object|/[0-9]+$")
    string(APPEND bad "\n  ${name}")
  endif()
endforeach()
if(bad)
  message(FATAL_ERROR "These tests' names hold their row's printout or its place, not its name; "
    "give the suite's rows a name generator (the 4th argument of INSTANTIATE_TEST_SUITE_P) "
    "and list the program's tests with coatwise_discover_tests:${bad}")
endif()
list(LENGTH tests count)
message(STATUS "${count} tests, none named by its row's bytes or place")
