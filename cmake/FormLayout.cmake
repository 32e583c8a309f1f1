# Compiles a form's Qt Designer layout into the program:
#   coatwise_add_form_layout(<target> <layout.ui> <form class> <form class header>)
# uic turns the layout into the code that builds its widgets, and a source made
# from form_layout.cpp.in registers that code under the form class's name
# (toolkit/form_layout.h). The layout's <class> must be that name without
# namespace. A class, property, signal or handler that the layout names and the
# code lacks stops the build: the compiler sees every setter and connection, and
# check_form_layout.cmake refuses properties set by name (stdset="0"), which
# nothing would check.
set(COATWISE_FORM_LAYOUT_DIR ${CMAKE_CURRENT_LIST_DIR})

function(coatwise_add_form_layout target layout form_class form_header)
  get_filename_component(layout ${layout} ABSOLUTE)
  get_filename_component(name ${layout} NAME_WE)
  string(REGEX REPLACE "^.*::" "" form_class_name ${form_class})
  # The handlers are bound by the layout's connections, not by their names (-a),
  # and always through member pointers, which the compiler checks: uic would
  # bind the slots a layout lists under <slots> by their names, as text.
  qt_wrap_ui(generated ${layout} OPTIONS -a --connections pmf)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/ui_${name}.checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLAYOUT=${layout} -DGENERATED=${generated} -DSTAMP=${stamp}
      -P ${COATWISE_FORM_LAYOUT_DIR}/check_form_layout.cmake
    DEPENDS ${generated} ${COATWISE_FORM_LAYOUT_DIR}/check_form_layout.cmake
    COMMENT "Checking the properties ${name}.ui sets" VERBATIM)
  set(registration ${CMAKE_CURRENT_BINARY_DIR}/form_layout_${name}.cpp)
  configure_file(${COATWISE_FORM_LAYOUT_DIR}/form_layout.cpp.in ${registration} @ONLY)
  set_source_files_properties(${registration} PROPERTIES OBJECT_DEPENDS ${stamp})
  target_sources(${target} PRIVATE ${generated} ${stamp} ${registration})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
