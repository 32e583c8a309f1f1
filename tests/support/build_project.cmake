# Included by the scripts (cmake -P) of the tests that build a small project
# of their own, which know CXX, GENERATOR, Qt6_DIR and COATWISE_SOURCE from
# their command line.
#
# build_project(SOURCE <dir> BUILD <dir> UNCONFIGURED <message> [DEFINES -D...])
# Configures the project in SOURCE with the test build's compiler, generator
# and Qt, and builds it. A configure that fails stops the test with
# UNCONFIGURED and CMake's output; the build's exit status and output are
# left in build_status and build_output. A define may hold a list.
function(build_project)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "SOURCE;BUILD;UNCONFIGURED" "DEFINES")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${arg_SOURCE} -B ${arg_BUILD}
      -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX} -DQt6_DIR=${Qt6_DIR}
      -DCOATWISE_SOURCE=${COATWISE_SOURCE} ${arg_DEFINES}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${arg_UNCONFIGURED}:\n${output}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${arg_BUILD}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(build_status ${status} PARENT_SCOPE)
  set(build_output "${output}" PARENT_SCOPE)
endfunction()
