# Compiles a form's Qt Designer layout with uic:
#   coatwise_add_form_layout(<target> <layout.ui>)
# uic writes ui_<layout>.h into the target's build folder; the form's source
# includes it, and the form class holds its Ui:: object and calls setupUi(this),
# as every Qt program does. The layout declares each class it uses under
# <customwidgets> with its namespace and header, the form class itself (the
# layout's root) included, so uic's code names the real classes: a class,
# property, value, signal or handler that the layout names and the code lacks
# stops the compiler. check_form_layout.cmake refuses properties set by name
# (stdset="0"), which nothing would check.
set(COATWISE_FORM_LAYOUT_DIR ${CMAKE_CURRENT_LIST_DIR})

function(coatwise_add_form_layout target layout)
  get_filename_component(layout ${layout} ABSOLUTE)
  get_filename_component(name ${layout} NAME_WE)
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
  # Both are made before any source of the target is compiled.
  target_sources(${target} PRIVATE ${generated} ${stamp})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
