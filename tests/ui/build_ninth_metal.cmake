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

execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${COATWISE_SOURCE}/tests/ui/ninth_metal -B ${WORK}/build
    -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX} -DQt6_DIR=${Qt6_DIR}
    -DCOATWISE_SOURCE=${COATWISE_SOURCE} -DMETALS_HEADER_DIR=${WORK}/include
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The window's build could not be configured:\n${output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/build
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(status EQUAL 0)
  message(FATAL_ERROR "The window was built for nine metals with the groups of eight")
endif()
set(expect "main_window\\.cpp:[0-9]+:[0-9]+: error: static assert[^\n]*a metal of allMetals [^\n]* has no group in the window")
if(NOT output MATCHES "${expect}")
  message(FATAL_ERROR "The build stopped without saying \"${expect}\":\n${output}")
endif()
file(REMOVE_RECURSE ${WORK})
