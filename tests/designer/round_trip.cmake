# Qt Designer's round trip of the window's layout (see CMakeLists.txt here):
# cmake -DROUND_TRIP=<designer_round_trip> -DWINDOW_DUMP=<window_dump>
#       -DWORK=<dir> -DCOATWISE_SOURCE=<dir> -DQt6_DIR=<dir> -DCXX=<compiler>
#       -DGENERATOR=<generator> -DLIBRARIES=<libs> -DDEFINITIONS=<defs>
#       -DQT_VERSION=<version>
#       -P round_trip.cmake
set(layout ${COATWISE_SOURCE}/ui/TForm1.ui)
file(REMOVE_RECURSE ${WORK})
# Each saved layout keeps the file's name, which names uic's header.
file(MAKE_DIRECTORY ${WORK}/saved ${WORK}/changed)

execute_process(COMMAND ${ROUND_TRIP} ${layout} ${WORK}/saved/TForm1.ui ${WORK}/changed/TForm1.ui
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Designer's round trip failed:\n${output}")
endif()

# Saved without a change, the layout is the file as it is kept: the next
# save from Designer changes nothing. The file is kept as the Designer of Qt
# 6.4 (Debian 12) writes it. Later ones write an enum value with its enum's
# name (Qt::AlignmentFlag::AlignCenter for Qt::AlignCenter), which is compared
# in the older spelling; any other way in which a later Designer writes the
# same layout is shown, and the windows built from it are compared all the same.
function(read_layout file into)
  file(READ ${file} text)
  string(REGEX REPLACE "([A-Za-z]+)::[A-Z][A-Za-z]*::([A-Za-z]+)" "\\1::\\2" text "${text}")
  set(${into} "${text}" PARENT_SCOPE)
endfunction()
read_layout(${layout} kept)
read_layout(${WORK}/saved/TForm1.ui saved)
if(NOT saved STREQUAL kept)
  execute_process(COMMAND diff -u ${layout} ${WORK}/saved/TForm1.ui OUTPUT_VARIABLE difference)
  if(QT_VERSION VERSION_LESS 6.5)
    message(FATAL_ERROR "Designer saves ui/TForm1.ui differently from how it is kept "
      "(keep the file as Designer writes it):\n${difference}")
  endif()
  message(NOTICE "Designer of Qt ${QT_VERSION} writes ui/TForm1.ui in its own way:\n${difference}")
endif()
# And Designer's own save, opened and saved again, is the same text.
file(MAKE_DIRECTORY ${WORK}/again)
execute_process(COMMAND ${ROUND_TRIP} ${WORK}/saved/TForm1.ui ${WORK}/again/TForm1.ui
    ${WORK}/again/changed.ui
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Designer's second round trip failed:\n${output}")
endif()
file(READ ${WORK}/saved/TForm1.ui first)
file(READ ${WORK}/again/TForm1.ui second)
if(NOT first STREQUAL second)
  execute_process(COMMAND diff -u ${WORK}/saved/TForm1.ui ${WORK}/again/TForm1.ui
    OUTPUT_VARIABLE difference)
  message(FATAL_ERROR "A layout Designer saved changes when Designer saves it again:\n${difference}")
endif()

# Builds the window from a layout and prints it (window_dump), into <name>.txt.
include(${COATWISE_SOURCE}/tests/support/build_project.cmake)
function(window_of name layout_file)
  set(build ${WORK}/${name}/build)
  build_project(SOURCE ${COATWISE_SOURCE}/tests/designer/window_from_layout BUILD ${build}
    DEFINES -DLAYOUT=${layout_file} "-DLIBRARIES=${LIBRARIES}" "-DDEFINITIONS=${DEFINITIONS}"
    UNCONFIGURED "The window from ${layout_file} could not be configured")
  if(NOT build_status EQUAL 0)
    message(FATAL_ERROR "The window was not built from ${layout_file}:\n${build_output}")
  endif()
  execute_process(COMMAND ${build}/window_dump OUTPUT_FILE ${WORK}/${name}.txt
    RESULT_VARIABLE status ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "The window built from ${layout_file} did not run:\n${output}")
  endif()
endfunction()

execute_process(COMMAND ${WINDOW_DUMP} OUTPUT_FILE ${WORK}/program.txt
  RESULT_VARIABLE status ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The program's window did not run:\n${output}")
endif()
window_of(saved ${WORK}/saved/TForm1.ui)
window_of(changed ${WORK}/changed/TForm1.ui)

file(READ ${WORK}/program.txt program)
file(READ ${WORK}/saved.txt from_saved)
if(NOT from_saved STREQUAL program)
  execute_process(COMMAND diff -u ${WORK}/program.txt ${WORK}/saved.txt OUTPUT_VARIABLE difference)
  message(FATAL_ERROR "The window built from Designer's save differs from the program's:\n${difference}")
endif()

# The change made in the form editor, and nothing else, shows in the window:
# the label's place and the selector's hint, with the accessible description
# that the hint gives it.
file(STRINGS ${WORK}/program.txt program_lines ENCODING UTF-8)
file(STRINGS ${WORK}/changed.txt changed_lines ENCODING UTF-8)
list(FILTER changed_lines INCLUDE REGEX "^(Label58 geometry|ComboBox1 hint|ComboBox1 accessibleDescription) ")
set(expected_changes
  "Label58 geometry 140,452 [0-9]+x16"
  "ComboBox1 hint  Поле выбора плотности тока цинкования"
  "ComboBox1 accessibleDescription Поле выбора плотности тока цинкования")
foreach(expected IN LISTS expected_changes)
  set(found FALSE)
  foreach(line IN LISTS changed_lines)
    if(line MATCHES "^${expected}$")
      set(found TRUE)
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "The change made in Designer does not show in the window: no \"${expected}\" in ${changed_lines}")
  endif()
endforeach()
file(STRINGS ${WORK}/changed.txt changed_lines ENCODING UTF-8)
foreach(lines program_lines changed_lines)
  list(FILTER ${lines} EXCLUDE REGEX "^(Label58 geometry|ComboBox1 hint|ComboBox1 accessibleDescription) ")
endforeach()
if(NOT program_lines STREQUAL changed_lines)
  execute_process(COMMAND diff -u ${WORK}/program.txt ${WORK}/changed.txt OUTPUT_VARIABLE difference)
  message(FATAL_ERROR "The change made in Designer changed more of the window:\n${difference}")
endif()
file(REMOVE_RECURSE ${WORK})
