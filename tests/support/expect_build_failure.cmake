# Included by the build tests' scripts (cmake -P), which know CXX, GENERATOR,
# Qt6_DIR and COATWISE_SOURCE from their command line.
#
# expect_build_failure(PROJECT <dir> BUILD <dir> WHAT <name> BUILT <message>
#                      EXPECT <regex> [DEFINES -D...])
# Configures the small project in PROJECT with the test build's compiler,
# generator and Qt, builds it, and passes when the build stops with output
# matching EXPECT. A build that succeeds fails the test with BUILT.
include(${CMAKE_CURRENT_LIST_DIR}/build_project.cmake)
function(expect_build_failure)
  cmake_parse_arguments(arg "" "PROJECT;BUILD;WHAT;BUILT;EXPECT" "DEFINES" ${ARGN})
  build_project(SOURCE ${arg_PROJECT} BUILD ${arg_BUILD} DEFINES ${arg_DEFINES}
    UNCONFIGURED "${arg_WHAT}'s build could not be configured")
  if(build_status EQUAL 0)
    message(FATAL_ERROR "${arg_BUILT}")
  endif()
  if(NOT build_output MATCHES "${arg_EXPECT}")
    message(FATAL_ERROR "The build stopped without saying \"${arg_EXPECT}\":\n${build_output}")
  endif()
endfunction()
