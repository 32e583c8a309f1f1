# Run by the build once uic has compiled a layout (cmake -P, with LAYOUT, the
# .ui file; GENERATED, uic's code; STAMP, touched when the layout passes).
# uic sets a property marked stdset="0" through QObject::setProperty, which
# takes any name at all and would make a misspelt one a silent new property.
# Every property a layout sets is one that its control declares, so it is set
# through its setter, which the compiler checks.
file(STRINGS ${GENERATED} by_name REGEX "->setProperty\\(\"")
if(by_name)
  list(GET by_name 0 first)
  string(REGEX REPLACE ".*->setProperty\\(\"([^\"]*)\".*" "\\1" property "${first}")
  file(READ ${LAYOUT} text)
  string(FIND "${text}" "<property name=\"${property}\" stdset=\"0\"" at)
  set(line 1)
  if(at GREATER_EQUAL 0)
    string(SUBSTRING "${text}" 0 ${at} before)
    string(REGEX MATCHALL "\n" breaks "${before}")
    list(LENGTH breaks line)
    math(EXPR line "${line} + 1")
  endif()
  # On one line, as compilers write their errors (FATAL_ERROR would wrap it).
  message(NOTICE "${LAYOUT}:${line}: property ${property} is set by name (stdset=\"0\"), "
    "so nothing checks that the control has it; the toolkit's controls declare every "
    "property a layout may set: remove stdset=\"0\".")
  message(FATAL_ERROR "A layout sets a property by name")
endif()
file(TOUCH ${STAMP})
