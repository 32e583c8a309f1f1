# Adds a ninth metal to a copy of rates/rate_table.h (the enum and allMetals,
# as rates/ would get it) and compiles the window's source against it, leaving
# the window as it is. Passes when the compiler stops and says what the window
# lacks.
# cmake -DWORK=<dir> -DCOATWISE_SOURCE=<dir> -DQt6_DIR=<dir> -DCXX=<compiler>
#       -DGENERATOR=<generator> -P build_ninth_metal.cmake
file(READ ${COATWISE_SOURCE}/rates/rate_table.h text)
foreach(from_to "Chromium, Silver }|Chromium, Silver, Gold }"
                "Metal::Chromium, Metal::Silver}|Metal::Chromium, Metal::Silver, Metal::Gold}")
  string(REPLACE "|" ";" from_to "${from_to}")
  list(GET from_to 0 from)
  list(GET from_to 1 to)
  string(FIND "${text}" "${from}" at)
  if(at LESS 0)
    message(FATAL_ERROR "rates/rate_table.h holds no \"${from}\": the test no longer knows where a metal is added")
  endif()
  string(REPLACE "${from}" "${to}" text "${text}")
endforeach()
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/include/rates/rate_table.h "${text}")

include(${COATWISE_SOURCE}/tests/support/expect_build_failure.cmake)
expect_build_failure(
  PROJECT ${COATWISE_SOURCE}/tests/ui/ninth_metal BUILD ${WORK}/build
  DEFINES -DMETALS_HEADER_DIR=${WORK}/include
  WHAT "The window"
  BUILT "The window was built for nine metals with the groups of eight"
  # GCC says "static assertion failed", Clang "static_assert failed" (14) or
  # "static assertion failed" (19).
  EXPECT "main_window\\.cpp:[0-9]+:[0-9]+: error: static[ _]assert[^\n]*a metal of allMetals [^\n]* has no group in the window")
file(REMOVE_RECURSE ${WORK})
