# Builds forms/TLayoutForm.ui with FROM replaced by TO, on its own, and passes
# when the build stops with a message matching EXPECT.
# cmake -DFROM=... -DTO=... -DEXPECT=... -DWORK=<dir> -DCOATWISE_SOURCE=<dir>
#       -DQt6_DIR=<dir> -DCXX=<compiler> -DGENERATOR=<generator> -P build_broken_layout.cmake
set(layout ${COATWISE_SOURCE}/tests/toolkit/forms/TLayoutForm.ui)
file(READ ${layout} text)
string(FIND "${text}" "${FROM}" at)
if(at LESS 0)
  message(FATAL_ERROR "${layout} holds no ${FROM}")
endif()
string(REPLACE "${FROM}" "${TO}" text "${text}")
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/TLayoutForm.ui "${text}")

execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${COATWISE_SOURCE}/tests/toolkit/broken_layout -B ${WORK}/build
    -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX} -DQt6_DIR=${Qt6_DIR}
    -DCOATWISE_SOURCE=${COATWISE_SOURCE} -DLAYOUT=${WORK}/TLayoutForm.ui
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The layout's build could not be configured:\n${output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/build
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(status EQUAL 0)
  message(FATAL_ERROR "The broken layout was built")
endif()
if(NOT output MATCHES "${EXPECT}")
  message(FATAL_ERROR "The build stopped without saying \"${EXPECT}\":\n${output}")
endif()
file(REMOVE_RECURSE ${WORK})
