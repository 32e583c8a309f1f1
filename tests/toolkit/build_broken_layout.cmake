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

include(${COATWISE_SOURCE}/tests/support/expect_build_failure.cmake)
expect_build_failure(
  PROJECT ${COATWISE_SOURCE}/tests/toolkit/broken_layout BUILD ${WORK}/build
  DEFINES -DLAYOUT=${WORK}/TLayoutForm.ui
  WHAT "The layout" BUILT "The broken layout was built" EXPECT "${EXPECT}")
file(REMOVE_RECURSE ${WORK})
