# Included by the build tests' scripts (cmake -P), which know CXX, GENERATOR,
# Qt6_DIR and COATWISE_SOURCE from their command line.
#
# expect_build_failure(PROJECT <dir> BUILD <dir> WHAT <name> BUILT <message>
#                      EXPECT <regex> [DEFINES -D...])
# Configures the small project in PROJECT with the test build's compiler,
# generator and Qt, builds it, and passes when the build stops with output
# matching EXPECT. A build that succeeds fails the test with BUILT.
function(expect_build_failure)
  cmake_parse_arguments(arg "" "PROJECT;BUILD;WHAT;BUILT;EXPECT" "DEFINES" ${ARGN})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${arg_PROJECT} -B ${arg_BUILD}
      -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX} -DQt6_DIR=${Qt6_DIR}
      -DCOATWISE_SOURCE=${COATWISE_SOURCE} ${arg_DEFINES}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${arg_WHAT}'s build could not be configured:\n${output}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${arg_BUILD}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(status EQUAL 0)
    message(FATAL_ERROR "${arg_BUILT}")
  endif()
  if(NOT output MATCHES "${arg_EXPECT}")
    message(FATAL_ERROR "The build stopped without saying \"${arg_EXPECT}\":\n${output}")
  endif()
endfunction()
